// Where a failing window test keeps what helps a person see why (server logs, pictures): the
// test output folder, named after the running test. A passing test keeps nothing there.
#pragma once
#include <string>

std::string test_output_folder();
// Whether the running test (or, outside one, the run) has failed so far.
bool current_test_failed();
// The running test's name as a file name ("Suite.Test", a slash as '_').
std::string current_test_name();
