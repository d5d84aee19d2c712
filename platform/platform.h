// Every operation the plotter calls, by its own name.
#pragma once
#include "platform/blocking.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/fields.h"
#include "platform/keys.h"
#include "platform/run_state.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/texts_numbers.h"
#include "platform/title.h"

// Back to the state of a fresh process (tests): screen, errors, files, keys, title, pause, clock.
void reset_platform();
