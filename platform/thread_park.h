// Stopping a thread for good, while the process goes on until another thread ends it.
#pragma once

[[noreturn]] void park_thread_for_good();
