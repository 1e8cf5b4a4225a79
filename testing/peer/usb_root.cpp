/*
 * Ties a temporary folder to TERMLINK_USB_DIR and keeps both at destruction if removal fails.
 */
#include "usb_root.h"

namespace termlink::testing {

UsbRoot::UsbRoot(const std::string& prefix)
    : path_(MakeTemporaryFolder(prefix)), variable_("TERMLINK_USB_DIR", path_) {}

UsbRoot::~UsbRoot() {
    if (!path_.empty() && !RemoveEmptyFolder(path_)) variable_.Keep();
}

}  // namespace termlink::testing
