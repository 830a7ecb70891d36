// SPDX-License-Identifier: MIT
// Shutting the machine down or restarting it through systemd-logind.
#pragma once

#include <functional>

namespace platform {

enum class PowerAction { Halt, PowerOff, Reboot };

// Asks logind (org.freedesktop.login1 on the system bus, which DBUS_SYSTEM_BUS_ADDRESS
// may name) for the action, with interactive = true so that polkit can ask the user.
// whileWaiting is called every few milliseconds until logind answers, so windows stay
// served while an authorisation dialog is open. True when logind accepted the request.
bool RequestPowerAction(PowerAction action, const std::function<void()>& whileWaiting);

}  // namespace platform
