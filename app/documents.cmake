# The document commands, the drop target, the splash window and the buffer verification dialog.
