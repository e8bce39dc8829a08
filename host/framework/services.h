#pragma once
// Built-in platform services the page may reach as "plugin:NAME|COMMAND".
#include "framework.h"

namespace qrl::fw {
CommandHandler window_service();
CommandHandler os_service();
}  // namespace qrl::fw
