# The view object, the view manager and the view inspector of an instance's editor.
