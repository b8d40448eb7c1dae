// The input-format help: example screens of the four input layouts, and the
// viewer that pages through the data file about to be loaded.
#pragma once
#include "platform/files.h"

// dathlp: the help menu; answers 1-4 show an example screen, a first character that
// is not a digit opens snoop, 0 or RETURN alone returns. unit: the open data file,
// left rewound when the viewer was used (never written).
void dathlp(TextFile& unit);

// snoop: show the data file five lines at a time (first 100 characters a line,
// TABs as blanks) under a column ruler. unit: the open data file, rewound on return.
void snoop(TextFile& unit);
