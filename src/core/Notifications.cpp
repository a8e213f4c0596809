/*
 * Hands out one shared notification object, built on the first call.
 */
#include "Notifications.h"

Notifications& Notifications::instance()
{
    static Notifications notifications;
    return notifications;
}
