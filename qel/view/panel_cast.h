#pragma once
// Telling panels from other views where only the view base is known.
class CQelView;

// The view itself when it is a panel, else null.
CQelView* QelPanelOrNull(CQelView* view);
