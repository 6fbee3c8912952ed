#pragma once

class QListView;

namespace vantuna {

// For a list whose rows are one line each: every layout takes one row size, as tall as a row and
// as wide as the widest, so that a list a run fills while the window paints costs no more per
// row than adding it. Each row is measured once, when a layout first meets it; a change to the
// rows already measured measures them all again at the next layout.
void keepOneLineRows(QListView* list);

} // namespace vantuna
