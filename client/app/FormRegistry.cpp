#include "app/FormRegistry.h"

FormRegistry& FormRegistry::Program() {
    // Built on first use: registrations run during static initialisation, in any order.
    static FormRegistry registry;
    return registry;
}
