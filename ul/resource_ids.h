/* Resource ids of the window library's own resources. Read by the resource compiler too, so
   the ids are plain macros; the C++ tables follow below. */
#pragma once

#define UL_IDD_ABOUT 26624
#define UL_IDD_PROGRESS 26625
#define UL_IDI_ABOUT 4096

/* About box items. */
#define UL_IDC_ABOUT_ICON 55339
#define UL_IDC_ABOUT_DESCRIPTION 55341
#define UL_IDC_ABOUT_VERSION 55342
#define UL_IDC_ABOUT_LEGAL 55344
#define UL_IDC_ABOUT_OTHER 55346

/* Progress dialog items (its Cancel button is IDCANCEL). */
#define UL_IDC_PROGRESS_BAR 55347
#define UL_IDC_PROGRESS_TEXT 55351

/* Cursor resources. The three without a cursor id carry a large and a small picture. */
#define UL_IDCUR_26629 26629
#define UL_IDCUR_26630 26630
#define UL_IDCUR_26631 26631
#define UL_IDCUR_26632 26632
#define UL_IDCUR_26633 26633
#define UL_IDCUR_26634 26634
#define UL_IDCUR_26635 26635
#define UL_IDCUR_26636 26636
#define UL_IDCUR_26637 26637
#define UL_IDCUR_26638 26638
#define UL_IDCUR_26639 26639
#define UL_IDCUR_26640 26640
#define UL_IDCUR_26641 26641
#define UL_IDCUR_26642 26642
#define UL_IDCUR_26643 26643
#define UL_IDCUR_26644 26644
#define UL_IDCUR_26645 26645
#define UL_IDCUR_26646 26646

#ifndef RC_INVOKED
#include <cstdint>

namespace UL {

// Cursor resource of each module cursor id, from id 4 on.
constexpr int32_t kCursorResourceIds[15] = {26638, 26637, 26645, 26644, 26646, 26642, 26643, 26634,
                                            26635, 26629, 26630, 26632, 26641, 26640, 26639};

}  // namespace UL
#endif
