// A target with a fault planted a few small changes away from its seed ("OK!…"): an input that
// starts "KO!" aborts. It checks the plain driver itself (driver-check.sh): its bounded run
// reaches the fault, names and saves the input, and does so the same way every time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 3 && data[0] == 'K' && data[1] == 'O' && data[2] == '!')
        std::abort();
    return 0;
}
