// The reports as the main menu starts them.
#pragma once

#include "report/service_report.h"
