/*
 * Storage for the probe control's event-log pointer, which stays null until ViewTest::SetUp sets
 * it.
 */
#include "view_fixture.h"

std::vector<std::string>* CProbeControl::s_log = nullptr;
