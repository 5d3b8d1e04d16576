// Starts a desktop program and reports, from the X server's side, when its first window is
// mapped and when that window first shows more than one colour. Nothing is added to the
// measured program; the watcher sleeps on X events until the map and then samples the
// window's pixels every 2 ms until the first frame is painted.
//
//   first_paint_watch [--timeout MS] [--log FILE] -- COMMAND ARGS...
//
// Prints one line, "pid=PID mapped_ms=M painted_ms=P cpu_ms=C" (times counted from just before
// the program is started; C is the CPU time its threads had used by the paint) or "error: WHY",
// then stays until the program ends, so that the caller can measure the running program and
// then stop it by its pid. The exit status is 1 when the program ended or did not paint within
// the time limit. The program finds the moment the times count from, in CLOCK_MONOTONIC
// nanoseconds, in its environment variable STARTUP_PROBE_T0_NS.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long windowPid(Display* display, Window window)
{
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// True when the window's pixels are not all one colour. A window that is gone counts as
// unpainted; the caller notices the program's end on its own.
bool painted(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool varied = false;
    if (image->bits_per_pixel == 32) {
        // The common case, read directly: XGetPixel on every pixel would take longer than a frame.
        const std::uint32_t mask = attributes.depth >= 32 ? 0xffffffffu : (1u << attributes.depth) - 1;
        const std::uint32_t first = *reinterpret_cast<const std::uint32_t*>(image->data) & mask;
        for (int y = 0; y < image->height && !varied; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < image->width && !varied; ++x)
                varied = (row[x] & mask) != first;
        }
    } else {
        const unsigned long first = XGetPixel(image, 0, 0);
        for (int y = 0; y < image->height && !varied; ++y) {
            for (int x = 0; x < image->width && !varied; ++x)
                varied = XGetPixel(image, x, y) != first;
        }
    }
    XDestroyImage(image);
    return varied;
}

// CPU time the program's threads have used so far, in ms: on a busy machine a steadier figure
// than the wall clock. Threads that already ended are not counted.
double cpuMs(pid_t pid)
{
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            if (FILE* file = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
                unsigned long long ns = 0;
                if (std::fscanf(file, "%llu", &ns) == 1)
                    total += ns / 1e6;
                std::fclose(file);
            }
        }
        closedir(dir);
    }
    return total;
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

bool exited(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, WNOHANG) == child;
}

int fail(pid_t child, const char* why)
{
    std::printf("error: %s\n", why);
    std::fflush(stdout);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    int timeoutMs = 30000;
    const char* logPath = "/dev/null";
    int first = 1;
    for (; first < argc; ++first) {
        if (!std::strcmp(argv[first], "--timeout") && first + 1 < argc)
            timeoutMs = std::atoi(argv[++first]);
        else if (!std::strcmp(argv[first], "--log") && first + 1 < argc)
            logPath = argv[++first];
        else if (!std::strcmp(argv[first], "--")) {
            ++first;
            break;
        } else
            break;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: first_paint_watch [--timeout MS] [--log FILE] -- COMMAND...\n");
        return 2;
    }

    // A bound on the whole watch, round trips to an X server that stopped answering included;
    // lifted once the result is out.
    alarm(unsigned(timeoutMs / 1000) + 10);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_paint_watch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int log = open(logPath, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            close(log);
        }
        close(ConnectionNumber(display));
        // The origin of the times, for a probe inside the program (bench/startup_probe.cpp).
        const auto originNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
        setenv("STARTUP_PROBE_T0_NS", std::to_string(originNs).c_str(), 1);
        execvp(argv[first], argv + first);
        std::perror("first_paint_watch: exec");
        _exit(127);
    }
    if (child < 0) {
        std::perror("first_paint_watch: fork");
        return 2;
    }

    // The map: wait on the X connection, waking every 10 ms only to notice an early exit.
    Window window = None;
    double mappedMs = 0;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (window == None) {
        if (msSince(start) > timeoutMs || exited(child)) {
            return fail(child, "no window was mapped");
        }
        if (!XPending(display)) {
            poll(&connection, 1, 10);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && windowPid(display, event.xmap.window) == long(child)) {
            window = event.xmap.window;
            mappedMs = msSince(start);
        }
    }

    while (!painted(display, window)) {
        if (msSince(start) > timeoutMs || exited(child)) {
            return fail(child, "the window was never painted");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double paintedMs = msSince(start);
    const double paintCpuMs = cpuMs(child);
    XCloseDisplay(display);
    std::printf("pid=%d mapped_ms=%.0f painted_ms=%.0f cpu_ms=%.0f\n", int(child), mappedMs,
                paintedMs, paintCpuMs);
    std::fflush(stdout);
    alarm(0);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}
