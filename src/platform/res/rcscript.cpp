/*
 * Loads the embedded script on first use and keeps the parsed result for the rest of the run;
 * failure ends the program.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/classic_gdi.h"
#include "platform/res/rcparse.h"

namespace {

[[noreturn]] void bad_embedded_script(const std::string &why) {
    std::fprintf(stderr, "quazel: the embedded resource script res/quazel.rc: %s\n", why.c_str());
    std::abort();
}

ResourceScript load_embedded_script() {
    std::size_t size = 0;
    const BYTE *data = FindResourceData("RC", "QUAZEL", &size);
    if (!data) bad_embedded_script("not embedded");
    ResourceScript script;
    std::string error;
    if (!parse_resource_script({reinterpret_cast<const char *>(data), size}, &script, &error))
        bad_embedded_script(error);
    return script;
}

} // namespace

const ResourceScript &resource_script() {
    // A local static is initialised once, even with several threads; later calls return the same
    // object.
    static const ResourceScript script = load_embedded_script();
    return script;
}
