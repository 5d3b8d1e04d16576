// Preloaded into a program started by bench/startup.sh, it notes when start-up reaches a few
// calls the program makes into its shared libraries, and so splits the time from exec to the
// first frame without changing the program: main() entered (every shared object loaded and
// initialised), the SIP core created and started, the QML engine created, the root document
// loaded (every page built), the event loop entered.
//
// Times are counted from the moment in STARTUP_PROBE_T0_NS (CLOCK_MONOTONIC nanoseconds, set
// by the launcher just before exec). At the entry of the event loop one line of
// "name_ms=VALUE" pairs is appended to the file STARTUP_PROBE_OUT; a mark the program never
// reached is left out.
//
// With STARTUP_PROBE_TURNS set, it also counts the SIP core's turns (each a wake-up of the
// thread that drives it) in the first 8 bytes of that file, mapped into the program, so that
// the count can be read from outside at any time without waking the program.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

class QObject;
class QUrl;

namespace {

enum Mark { Main, SipCreate, SipStarted, Engine, Loaded, Exec, MarkCount };
const char* const kNames[MarkCount] = {"main", "sip_create", "sip_started", "engine", "loaded",
                                       "exec"};
double marks[MarkCount] = {};

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* t0 = std::getenv("STARTUP_PROBE_T0_NS");
    const double origin = t0 ? std::strtod(t0, nullptr) : 0.0;
    return (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - origin) / 1e6;
}

// The first time only: a mark stands for the first time start-up gets there.
void mark(Mark which)
{
    if (marks[which] == 0.0)
        marks[which] = nowMs();
}

void report()
{
    const char* path = std::getenv("STARTUP_PROBE_OUT");
    FILE* out = path ? std::fopen(path, "a") : nullptr;
    if (!out)
        return;
    for (int i = 0; i < MarkCount; ++i) {
        if (marks[i] != 0.0)
            std::fprintf(out, "%s_ms=%.1f ", kNames[i], marks[i]);
    }
    std::fputc('\n', out);
    std::fclose(out);
}

template <typename F>
F next(const char* symbol)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}

// The turn counter in the file of STARTUP_PROBE_TURNS, mapped at the first turn; none without.
std::uint64_t* turnCounter()
{
    static std::uint64_t* const counter = []() -> std::uint64_t* {
        const char* path = std::getenv("STARTUP_PROBE_TURNS");
        const int fd = path ? open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
        if (fd < 0)
            return nullptr;
        void* mapped = ftruncate(fd, sizeof(std::uint64_t)) == 0
                           ? mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE,
                                  MAP_SHARED, fd, 0)
                           : MAP_FAILED;
        close(fd);
        return mapped == MAP_FAILED ? nullptr : static_cast<std::uint64_t*>(mapped);
    }();
    return counter;
}

} // namespace

// Mangled names: the probe defines the very functions the program imports, and hands each
// call on to the library's own.
extern "C" {

int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(),
                      void (*fini)(), void (*rtldFini)(), void* stackEnd)
{
    mark(Main);
    using Start = int (*)(int (*)(int, char**, char**), int, char**, void (*)(), void (*)(),
                          void (*)(), void*);
    static const auto real = next<Start>("__libc_start_main");
    return real(main, argc, argv, init, fini, rtldFini, stackEnd);
}

// linphone::Factory::createCoreWithConfig(const std::shared_ptr<Config>&, void*) const
void* _ZNK8linphone7Factory20createCoreWithConfigERKSt10shared_ptrINS_6ConfigEEPv(
    void* result, const void* factory, const void* config, void* context)
{
    mark(SipCreate);
    using Create = void* (*)(void*, const void*, const void*, void*);
    static const auto real =
        next<Create>("_ZNK8linphone7Factory20createCoreWithConfigERKSt10shared_ptrINS_6ConfigEEPv");
    return real(result, factory, config, context);
}

// linphone::Core::start()
int _ZN8linphone4Core5startEv(void* core)
{
    using Start = int (*)(void*);
    static const auto real = next<Start>("_ZN8linphone4Core5startEv");
    const int status = real(core);
    mark(SipStarted);
    return status;
}

// linphone::Core::iterate()
void _ZN8linphone4Core7iterateEv(void* core)
{
    if (std::uint64_t* counter = turnCounter())
        __atomic_fetch_add(counter, 1, __ATOMIC_RELAXED);
    using Iterate = void (*)(void*);
    static const auto real = next<Iterate>("_ZN8linphone4Core7iterateEv");
    real(core);
}

// QQmlApplicationEngine::QQmlApplicationEngine(QObject*)
void _ZN21QQmlApplicationEngineC1EP7QObject(void* engine, QObject* parent)
{
    mark(Engine);
    using Construct = void (*)(void*, QObject*);
    static const auto real = next<Construct>("_ZN21QQmlApplicationEngineC1EP7QObject");
    real(engine, parent);
}

// QQmlApplicationEngine::load(const QUrl&)
void _ZN21QQmlApplicationEngine4loadERK4QUrl(void* engine, const QUrl& url)
{
    using Load = void (*)(void*, const QUrl&);
    static const auto real = next<Load>("_ZN21QQmlApplicationEngine4loadERK4QUrl");
    real(engine, url);
    mark(Loaded);
}

// QQmlApplicationEngine::loadData(const QByteArray&, const QUrl&), the bare window's load
void _ZN21QQmlApplicationEngine8loadDataERK10QByteArrayRK4QUrl(void* engine, const void* data,
                                                               const QUrl& url)
{
    using Load = void (*)(void*, const void*, const QUrl&);
    static const auto real =
        next<Load>("_ZN21QQmlApplicationEngine8loadDataERK10QByteArrayRK4QUrl");
    real(engine, data, url);
    mark(Loaded);
}

// QGuiApplication::exec()
int _ZN15QGuiApplication4execEv()
{
    mark(Exec);
    report();
    using Exec = int (*)();
    static const auto real = next<Exec>("_ZN15QGuiApplication4execEv");
    return real();
}

} // extern "C"
