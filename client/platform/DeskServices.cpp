/*
 * Keeps one shared set of service pointers, null until installed.
 */
#include "platform/DeskServices.h"

DeskServices& CurrentDeskServices() {
    static DeskServices services;
    return services;
}
