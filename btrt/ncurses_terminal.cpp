// ncurses backend (being written).
