#include "view_fixture.h"

std::vector<std::string>* CProbeControl::log = nullptr;
