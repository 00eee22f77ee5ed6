// What the test interface sets and reads back about system facts, allocations, message
// boxes and beeps. Shared by facts.cpp, which consults it, and facts_testapi.cpp, which
// sets it; the program never calls the setters, so they stay out of it.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "platform/testapi.h"

namespace plat {

struct FactsTestState {
    bool flags_set = false;
    DWORD flags = 0;
    std::map<int, int> caps;
    unsigned long fail_from = 0;
    std::deque<int> answers;
    std::vector<quazel_test::BoxRecord> boxes;
    int box_serial = 0;
    int beeps = 0;
};
FactsTestState &facts_test_state();

} // namespace plat
