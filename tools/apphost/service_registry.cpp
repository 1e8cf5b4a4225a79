/*
 * Maps OS slot numbers to the descriptors that carry out the services, and names the family of a
 * slot for reports. HostServices builds the full table by letting each family add its own entries
 * to one registry.
 */
#include "service_registry.h"

namespace termlink::apphost {

void ServiceRegistry::Add(ServiceDescriptor descriptor) {
    // Adding a slot twice replaces the earlier descriptor without any complaint.
    const std::uint32_t slot = descriptor.slot;
    services_[slot] = std::move(descriptor);
}

// Null means the slot is not served. Otherwise the pointer leads into the map, whose nodes stay in
// place when further slots are added, so it is good as long as the registry lives.
const ServiceDescriptor* ServiceRegistry::Find(std::uint32_t slot) const {
    auto found = services_.find(slot);
    return found == services_.end() ? nullptr : &found->second;
}

ServiceRegistry HostServices() {
    ServiceRegistry registry;
    AddWindowServices(registry);
    AddDialogServices(registry);
    AddDrawingServices(registry);
    AddWidgetServices(registry);
    AddSystemServices(registry);
    return registry;
}

std::string SlotFamily(std::uint32_t slot) {
    struct Family {
        std::uint32_t first;
        std::uint32_t last;
        const char* name;
    };
    static constexpr Family kFamilies[] = {
        {0, 17, "DBF table access"},
        {18, 28, "files"},
        {29, 40, "text input and keys"},
        {41, 55, "display output and menus"},
        {56, 67, "delays and serial ports"},
        {68, 119,
         "display drawing, parameters, clock, library routines, bell, LEDs, power, USB link"},
        {120, 272, "GUI toolkit drawing and window manager"},
        {273, 756, "GUI toolkit widgets, dialogs and message boxes"},
        {757, 882, "further GUI toolkit services, memory, fonts, input methods"},
        {883, 952, "real-time kernel"},
        {953, 1050, "USB, backlight, power, virtual serial port, FAT file system, system services"},
        {1051, 1570, "later GUI toolkit widgets and services"},
    };
    // Both ends are inclusive and the ranges join without gaps from 0 to 1570, so slot 17 is still
    // "DBF table access" and only 1571 upwards falls through.
    for (const Family& family : kFamilies) {
        if (slot >= family.first && slot <= family.last) {
            return family.name;
        }
    }
    return "beyond the slot table";
}

}  // namespace termlink::apphost
