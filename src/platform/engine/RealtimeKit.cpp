/*
 * Sends one blocking D-Bus request per thread to raise and reports only whether it was granted.
 * Both public methods go through call(), which opens the connection when first needed and keeps it
 * for later requests. A failed connection or an error that means the service is absent sets
 * missing_, after which requests return false without touching the bus.
 */
#include "platform/engine/RealtimeKit.h"

#include <dbus/dbus.h>

#include <cstdint>
#include <cstring>

namespace rz {

namespace realtime_kit {

constexpr const char* service = "org.freedesktop.RealtimeKit1";
constexpr const char* path = "/org/freedesktop/RealtimeKit1";
constexpr int timeoutMs = 500;

// Errors that say the service will not be there for a later thread either.
bool meansMissing(const DBusError& error)
{
    // Other errors, such as a refusal or a timeout, do not count, so the next thread asks again.
    return dbus_error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN) || dbus_error_has_name(&error, DBUS_ERROR_NAME_HAS_NO_OWNER)
        || dbus_error_has_name(&error, DBUS_ERROR_DISCONNECTED) || dbus_error_has_name(&error, DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND);
}

} // namespace realtime_kit

RealtimeKit::~RealtimeKit()
{
    if (bus_) {
        // libdbus requires a private connection to be closed before its last reference is dropped.
        dbus_connection_close(bus_);
        dbus_connection_unref(bus_);
    }
}

bool RealtimeKit::makeThreadRealtime(pid_t thread, int priority)
{
    // The D-Bus type has to match the service's signature: a priority goes out unsigned, a nice
    // value signed because it can be negative, such as -11.
    return call("MakeThreadRealtime", thread, priority, DBUS_TYPE_UINT32);
}

bool RealtimeKit::makeThreadHighPriority(pid_t thread, int nice)
{
    return call("MakeThreadHighPriority", thread, nice, DBUS_TYPE_INT32);
}

bool RealtimeKit::call(const char* method, pid_t thread, int value, int type)
{
    if (missing_)
        return false;
    DBusError error;
    dbus_error_init(&error);
    if (!bus_) {
        // A private connection: the process's shared one may belong to a library that
        // closes it, and a closed shared connection would end the process.
        bus_ = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
        if (!bus_) {
            dbus_error_free(&error);
            missing_ = true;
            return false;
        }
        // Connections from the dbus_bus_get functions end the process on disconnect by default;
        // this turns that off, so losing the bus only makes requests fail.
        dbus_connection_set_exit_on_disconnect(bus_, false);
    }
    DBusMessage* message = dbus_message_new_method_call(realtime_kit::service, realtime_kit::path, realtime_kit::service, method);
    if (!message)
        return false;
    const dbus_uint64_t id = dbus_uint64_t(thread);
    const dbus_uint32_t unsignedValue = dbus_uint32_t(value);
    const dbus_int32_t signedValue = dbus_int32_t(value);
    const bool built = type == DBUS_TYPE_UINT32
        ? dbus_message_append_args(message, DBUS_TYPE_UINT64, &id, DBUS_TYPE_UINT32, &unsignedValue, DBUS_TYPE_INVALID)
        : dbus_message_append_args(message, DBUS_TYPE_UINT64, &id, DBUS_TYPE_INT32, &signedValue, DBUS_TYPE_INVALID);
    // If the arguments could not be appended, nothing is sent and the error stays unset, so the
    // branch below returns false without marking the service missing.
    DBusMessage* reply = built ? dbus_connection_send_with_reply_and_block(bus_, message, realtime_kit::timeoutMs, &error) : nullptr;
    dbus_message_unref(message);
    if (!reply) {
        if (dbus_error_is_set(&error) && realtime_kit::meansMissing(error))
            missing_ = true;
        dbus_error_free(&error);
        return false;
    }
    // An error reply already comes back as null with `error` filled in, so it is handled above.
    const bool granted = dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
    dbus_message_unref(reply);
    return granted;
}

} // namespace rz
