// A loadable library that is no plug-in: it exports neither plug-in entry.
extern "C" STAND_IN_EXPORT int NotAPlugin() { return 1; }
