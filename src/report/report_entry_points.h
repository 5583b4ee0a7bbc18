// The reports as the main menu starts them.
#pragma once

#include "report/all_states_report.h"
#include "report/service_in_state_report.h"
#include "report/service_report.h"
#include "report/state_report.h"
