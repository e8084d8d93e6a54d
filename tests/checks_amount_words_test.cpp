// Amount in words: the worked amounts, the edges of each group, the void
// range, and the cents that a single-precision amount above 65,536 keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "checks/amount_words.h"

namespace bt::btck {
namespace {

TEST(AmountInWords, WorkedAmountsAndEdges) {
  const std::string v(void_marker);
  struct Case {
    double amount;
    const char* words;
  };
  for (const Case& c : std::vector<Case>{
           {1234.56, "ONE THOUSAND TWO HUNDRED THIRTY-FOUR DOLLARS AND 56 CENTS"},
           {20000.00, "TWENTY THOUSAND DOLLARS "},
           {1.00, "ONE DOLLAR "},
           {5.01, "FIVE DOLLARS AND 1 CENT"},
           {0.75, "ZERO DOLLARS AND 75 CENTS"},
           {0.01, "ZERO DOLLARS AND 1 CENT"},
           {0.005, "ZERO DOLLARS AND 1 CENT"},  // rounded to whole cents first
           {101.00, "ONE HUNDRED ONE DOLLAR "},
           {2001.05, "TWO THOUSAND ONE DOLLAR AND 5 CENTS"},
           {100.00, "ONE HUNDRED DOLLARS "},
           {1000.00, "ONE THOUSAND DOLLARS "},
           {7000.10, "SEVEN THOUSAND DOLLARS AND 10 CENTS"},
           {21.00, "TWENTY-ONE DOLLARS "},
           {30.00, "THIRTY DOLLARS "},
           {45.00, "FORTY-FIVE DOLLARS "},
           {99.00, "NINETY-NINE DOLLARS "},
           {20.00, "TWENTY DOLLARS "},
           {19.99, "NINETEEN DOLLARS AND 99 CENTS"},
           {45099.21, "FORTY-FIVE THOUSAND NINETY-NINE DOLLARS AND 21 CENTS"},
           {30021.30, "THIRTY THOUSAND TWENTY-ONE DOLLARS AND 30 CENTS"},
           {21945.00, "TWENTY-ONE THOUSAND NINE HUNDRED FORTY-FIVE DOLLARS "},
           {99999.99, "NINETY-NINE THOUSAND NINE HUNDRED NINETY-NINE DOLLARS AND 99 CENTS"},
           {99999.995, v.c_str()},
           {100000.00, v.c_str()},
           {250000.00, v.c_str()},
           {0.00, v.c_str()},
           {0.004, v.c_str()},
           {-5.00, v.c_str()},
           {std::numeric_limits<double>::quiet_NaN(), v.c_str()},
           {std::numeric_limits<double>::infinity(), v.c_str()},
       })
    EXPECT_EQ(amount_in_words(c.amount), c.words) << c.amount;
}

TEST(AmountInWords, AStoredSingleKeepsItsCents) {
  // An exact multiple of 1,000 stored just below itself keeps its thousands.
  EXPECT_EQ(amount_in_words(std::nextafter(3000.0f, 0.0f)), "THREE THOUSAND DOLLARS ");
  EXPECT_EQ(amount_in_words(101.00f), "ONE HUNDRED ONE DOLLAR ");
  EXPECT_EQ(amount_in_words(65536.01f),
            "SIXTY-FIVE THOUSAND FIVE HUNDRED THIRTY-SIX DOLLARS AND 1 CENT");
  // Above 65,536 a single's fraction of one cent is 0.0078: every such
  // amount must still say its cent.
  for (int dollars = 65536; dollars <= 99999; ++dollars) {
    const float amount = static_cast<float>(dollars) + 0.01f;
    const std::string words = amount_in_words(amount);
    ASSERT_TRUE(words.ends_with(" AND 1 CENT")) << dollars << ": " << words;
  }
  EXPECT_EQ(amount_in_words(99999.98f),
            "NINETY-NINE THOUSAND NINE HUNDRED NINETY-NINE DOLLARS AND 98 CENTS");
}

}  // namespace
}  // namespace bt::btck
