/* Resource ids of the application's document windows: the splash picture and the buffer
   verification dialog. Read by the resource compiler too, so the ids are plain macros; they
   stay clear of the window library's (ul/resource_ids.h). */
#pragma once

#define APP_IDD_VERIFY_BUFFER 4100
#define APP_IDC_VERIFY_STRUCT_NAME 32788
#define APP_IDB_SPLASH 4101
