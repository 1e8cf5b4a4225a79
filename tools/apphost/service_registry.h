// The OS services the host serves, by slot: name, arguments (for reading and reporting them) and
// the handler that carries the service out on the host's model.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace termlink::apphost {

class ServiceCall;

enum class ArgumentKind {
    Integer,   // signed number
    Hex,       // number shown in hexadecimal
    Handle,    // window handle
    Address,   // image address (callback, table)
    Text,      // pointer to a zero-terminated GBK text (null allowed)
    TextList,  // pointer to a null-terminated array of text pointers
    Color,     // 0x00BBGGRR
    Font,      // font address handed out by GUI_GetFontAddress
    Message,   // pointer to a WM_MESSAGE
};

using ServiceHandler = std::uint32_t (*)(ServiceCall& call);

struct ServiceDescriptor {
    std::uint32_t slot = 0;
    std::string name;
    std::vector<ArgumentKind> arguments;
    bool returnsValue = false;
    ServiceHandler handler = nullptr;
};

class ServiceRegistry {
public:
    void Add(ServiceDescriptor descriptor);
    const ServiceDescriptor* Find(std::uint32_t slot) const;

private:
    std::map<std::uint32_t, ServiceDescriptor> services_;
};

// Every service the host serves, one function per family.
ServiceRegistry HostServices();
void AddWindowServices(ServiceRegistry& registry);
void AddDialogServices(ServiceRegistry& registry);
void AddDrawingServices(ServiceRegistry& registry);
void AddWidgetServices(ServiceRegistry& registry);
void AddSystemServices(ServiceRegistry& registry);

// The service family a slot belongs to, for reports about slots the host does not serve.
std::string SlotFamily(std::uint32_t slot);

constexpr std::uint32_t kSystemResetSlot = 1047;

}  // namespace termlink::apphost
