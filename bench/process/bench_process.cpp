// Whole-process figures of the app next to a bare Qt tray app, each run the same way: the time
// from the start of the process to its tray icon being mapped in the tray, and its private
// (USS) and proportional (PSS) memory after some seconds idle.
//
//   bench_process BARE_TRAY RAMONG [--runs N] [--idle-seconds S] [--todos N]
//
// Needs a display with an XEmbed tray (scripts/with-desktop.sh gives one).
#include <xcb/xcb.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Launches two programs in turn and prints a Markdown table of medians for each, the second with
// its ratio to the first. main calls measure per program and list length; measure gives each run a
// fresh home from makeHome and passes it to runOnce, which spawns the program, polls the X window
// tree until its icon is visible, then reads its memory from /proc. The tray must be found before
// the clock starts, and the child must be reaped before its home is deleted. A failed run ends the
// whole benchmark, so a printed row rests on the full number of runs.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The zero argument (only_if_exists) makes the server create a name it does not know yet, so
// XCB_ATOM_NONE comes back only when the request itself failed.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// Reads one 32-bit unit of the property, so a valid answer is exactly 4 bytes long. A window
// without the property gives length 0, and one destroyed since it was listed gives no reply; both
// end as nullopt.
std::optional<uint32_t> pidOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmPid)
{
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<uint32_t> pid;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

// Viewable is stricter than mapped: X reports it only when the window and all its ancestors are
// mapped, so an icon inside a hidden tray container does not count yet.
bool viewable(xcb_connection_t* c, xcb_window_t window)
{
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return result;
}

// Whether a viewable window of `pid` sits anywhere below `parent` (the tray's window).
bool hasMappedWindowOf(xcb_connection_t* c, xcb_window_t parent, uint32_t pid, xcb_atom_t netWmPid)
{
    // The search is depth-first and stops at the first match. It tests the children, not the
    // window it was given, and a window that vanished in the meantime yields no tree and counts as
    // no match.
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = (pidOf(c, children[i], netWmPid) == pid && viewable(c, children[i])) ||
                hasMappedWindowOf(c, children[i], pid, netWmPid);
    std::free(tree);
    return found;
}

// The tray host claims a selection named after its screen number, such as _NET_SYSTEM_TRAY_S0 for
// screen 0. XCB_WINDOW_NONE means that nobody owns it at the moment, which runOnce takes as a
// reason to ask again.
xcb_window_t trayWindow(xcb_connection_t* c, int screen)
{
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    auto* reply = xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, atom(c, name.c_str())), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return owner;
}

// The selection owner is often an unmapped helper window: the icons sit in another top-level
// of the same tray process, so every top-level of that process is searched.
bool embeddedInTray(xcb_connection_t* c, xcb_window_t owner, uint32_t pid, xcb_atom_t netWmPid)
{
    // An owner may carry no process id. The check of host below matters then: two empty optionals
    // compare equal, so without it each top-level lacking the property would pass as the tray's
    // own.
    const std::optional<uint32_t> host = pidOf(c, owner, netWmPid);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    bool found = false;
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        found = (children[i] == owner || (host && pidOf(c, children[i], netWmPid) == host)) &&
                hasMappedWindowOf(c, children[i], pid, netWmPid);
    std::free(tree);
    return found;
}

// Both are in KiB, the unit /proc reports. They stay 0 if the process's file cannot be read.
struct Memory {
    long ussKiB = 0;
    long pssKiB = 0;
};

Memory memoryOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    Memory memory;
    std::string line;
    // The first line names the rolled-up range; the rest are "Key:   value kB".
    while (std::getline(in, line)) {
        char key[64];
        long value = 0;
        // The header line fails here because its second word is a permission string, not a number,
        // so sscanf converts one item instead of two. The width 63 leaves room in key for the
        // terminating null.
        if (std::sscanf(line.c_str(), "%63s %ld", key, &value) != 2)
            continue;
        // Whole keys are compared, colon included, so longer names that begin with Pss are not
        // mistaken for the total. USS is a sum: Private_Clean 1200 and Private_Dirty 3400 give
        // 4600 KiB.
        if (std::strcmp(key, "Pss:") == 0)
            memory.pssKiB = value;
        else if (std::strcmp(key, "Private_Clean:") == 0 || std::strcmp(key, "Private_Dirty:") == 0)
            memory.ussKiB += value;
    }
    return memory;
}

// Every time one of the process's threads went to sleep: each of them follows a wake-up.
long contextSwitchesOf(pid_t pid)
{
    // The sum covers the threads alive at the time of reading, voluntary and involuntary switches
    // alike. The counters run from each thread's start, so a caller needs the difference of two
    // readings.
    long total = 0;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    // The error code keeps a process that is already gone from throwing when its folder is opened;
    // the loop then has nothing to visit and the total is 0.
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "status");
        std::string line;
        while (std::getline(in, line)) {
            long value = 0;
            // Two patterns are needed because sscanf matches from the start of the line: the first
            // does not find its text inside "nonvoluntary_ctxt_switches".
            if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %ld", &value) == 1 ||
                std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %ld", &value) == 1)
                total += value;
        }
    }
    return total;
}

struct Sample {
    double startMs = 0;
    Memory memory;
    long idleWakeups = 0;
};

// Returns nullopt when there is no display, no tray, no child process or no icon in time. With
// wakeupSeconds at 0 the second wait is skipped and idleWakeups stays 0.
std::optional<Sample> runOnce(const std::string& program, const fs::path& home, int idleSeconds,
                              int wakeupSeconds)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return std::nullopt;
    }
    const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID");
    // The tray host may still be starting.
    xcb_window_t tray = XCB_WINDOW_NONE;
    // Up to 500 tries with 10 ms between them, so about 5 s. This wait lies before the clock
    // starts and does not enter the start-up figure.
    for (int i = 0; i < 500 && tray == XCB_WINDOW_NONE; ++i) {
        tray = trayWindow(c, 0);
        if (tray == XCB_WINDOW_NONE)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (tray == XCB_WINDOW_NONE) {
        std::fprintf(stderr, "no XEmbed tray on the display\n");
        xcb_disconnect(c);
        return std::nullopt;
    }

    // The child inherits the environment except for its XDG_ variables, three of which are set
    // anew below. This keeps the user's own data and settings folders out of the measurement.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_", 4) != 0)
            env.emplace_back(*e);
    for (const char* dir :
         {"XDG_DATA_HOME=data", "XDG_CONFIG_HOME=config", "XDG_RUNTIME_DIR=run"}) {
        const std::string entry(dir);
        // The name is kept up to and including the equals sign, and the rest becomes a folder
        // below home: "XDG_DATA_HOME=data" turns into "XDG_DATA_HOME=" followed by the path of
        // home/data.
        env.push_back(entry.substr(0, entry.find('=') + 1) +
                      (home / entry.substr(entry.find('=') + 1)).string());
    }
    // These pointers lead into the strings of env, so they are gathered only once env is complete:
    // a later push_back could move the strings. The closing null marks the end of the list for
    // posix_spawn.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string argv0 = program;
    char* argv[] = {argv0.data(), nullptr};

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        std::perror("posix_spawn");
        xcb_disconnect(c);
        return std::nullopt;
    }
    std::optional<Sample> sample;
    // Polls with a pause of 1 ms, so the time found is late by at most about that pause plus the
    // round trips of one search of the window tree.
    while (Clock::now() - start < std::chrono::seconds(20)) {
        if (embeddedInTray(c, tray, uint32_t(pid), netWmPid)) {
            sample =
                Sample{std::chrono::duration<double, std::milli>(Clock::now() - start).count(), {}};
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (sample) {
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        // Memory is read before the wake-up window opens, so a longer wakeupSeconds does not
        // lengthen the idle time that the memory figures stand for.
        sample->memory = memoryOf(pid);
        if (wakeupSeconds > 0) {
            const long before = contextSwitchesOf(pid);
            std::this_thread::sleep_for(std::chrono::seconds(wakeupSeconds));
            sample->idleWakeups = contextSwitchesOf(pid) - before;
        }
    } else {
        std::fprintf(stderr, "%s: no tray icon within 20 s\n", program.c_str());
    }
    kill(pid, SIGTERM);
    // Waiting for the exit keeps the child from still writing into its home while measure deletes
    // it, and from overlapping with the next run.
    waitpid(pid, nullptr, 0);
    xcb_disconnect(c);
    return sample;
}

// A home with settings that skip onboarding and the start-at-login registration, and
// `todos` open to-dos in the file.
fs::path makeHome(int todos)
{
    // A writable array, not a pointer to a literal, because mkdtemp replaces the six X characters
    // in place.
    char pattern[] = "/tmp/ruk-bench-process-XXXXXX";
    const fs::path home = mkdtemp(pattern);
    fs::create_directories(home / "data/Ruk");
    fs::create_directories(home / "config/Ruk");
    fs::create_directories(home / "run");
    // The XDG base directory specification asks for a runtime folder that only its owner can
    // access (mode 0700).
    fs::permissions(home / "run", fs::perms::owner_all);
    std::ofstream(home / "config/Ruk/Ruk.ini")
        << "[General]\nonboarded=true\nautoLaunchDefaulted=true\n";
    std::ofstream file(home / "data/Ruk/todos.json");
    file << "[\n";
    for (int i = 0; i < todos; ++i) {
        // 36 characters of a UUID plus the terminating null. The counter fills the last group,
        // padded to 12 digits, so ids stay distinct: to-do 7 gets
        // 00000000-0000-4000-8000-000000000007.
        char id[37];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
        file
            << "    {\n        \"createdAt\": \"2026-12-01T09:00:00Z\",\n        \"done\": false,\n"
            << "        \"guideState\": \"none\",\n        \"id\": \"" << id << "\",\n"
            << "        \"text\": \"할 일 " << i << " 장보기와 전화하기\"\n    }"
            << (i + 1 < todos ? ",\n" : "\n");
    }
    file << "]\n";
    return home;
}

// Takes its own copy, so sorting leaves the caller's order alone. An even count gives the upper of
// the two middle values, not their mean: 10, 20, 30, 40 yields 30.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
    double startMs = 0;
    double ussMiB = 0;
    double pssMiB = 0;
    double idleWakeups = 0;
};

std::optional<Figures> measure(const std::string& program, int todos, int runs, int idleSeconds,
                               int wakeupSeconds)
{
    std::vector<double> start, uss, pss, wakeups;
    for (int i = 0; i < runs; ++i) {
        // A new home per run, so nothing the program stored in one run speeds up or slows down the
        // next. It is removed before the sample is checked, which covers failed runs too.
        const fs::path home = makeHome(todos);
        const std::optional<Sample> sample = runOnce(program, home, idleSeconds, wakeupSeconds);
        fs::remove_all(home);
        if (!sample)
            return std::nullopt;
        start.push_back(sample->startMs);
        uss.push_back(sample->memory.ussKiB / 1024.0);
        pss.push_back(sample->memory.pssKiB / 1024.0);
        wakeups.push_back(double(sample->idleWakeups));
    }
    // Each median is taken on its own, so the figures of one row may come from different runs.
    return Figures{median(start), median(uss), median(pss), median(wakeups)};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s BARE_TRAY RAMONG [--runs N] [--idle-seconds S] "
                     "[--idle-wakeups S]\n",
                     argv[0]);
        return 2;
    }
    int runs = 5, idleSeconds = 5, wakeupSeconds = 0;
    // Options are read as name and value pairs after the two program paths. An unknown name is
    // skipped together with its value, and a last name without a value is ignored.
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--idle-seconds") == 0)
            idleSeconds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--idle-wakeups") == 0)
            wakeupSeconds = std::atoi(argv[i + 1]);
    }
    std::printf("median of %d runs, memory after %d s idle\n\n", runs, idleSeconds);
    std::printf("| process | to-dos | start to tray icon | USS | PSS | wake-ups in %d s idle |\n"
                "|---|---|---|---|---|---|\n",
                wakeupSeconds);
    std::optional<Figures> bare[2];
    const int lists[2] = {0, 1000};
    for (int l = 0; l < 2; ++l) {
        // The bare program is measured again for each list length, right before the app, so both
        // sides of a ratio come from neighbouring runs. A ratio is app over bare: 300 ms against
        // 200 ms prints 1.50×.
        bare[l] = measure(argv[1], lists[l], runs, idleSeconds, wakeupSeconds);
        const std::optional<Figures> app =
            measure(argv[2], lists[l], runs, idleSeconds, wakeupSeconds);
        if (!bare[l] || !app)
            return 1;
        std::printf("| bare Qt tray | %d | %.0f ms | %.1f MiB | %.1f MiB | %.0f |\n", lists[l],
                    bare[l]->startMs, bare[l]->ussMiB, bare[l]->pssMiB, bare[l]->idleWakeups);
        std::printf(
            "| ramong | %d | %.0f ms (%.2f×) | %.1f MiB (%.2f×) | %.1f MiB (%.2f×) | %.0f |\n",
            lists[l], app->startMs, app->startMs / bare[l]->startMs, app->ussMiB,
            app->ussMiB / bare[l]->ussMiB, app->pssMiB, app->pssMiB / bare[l]->pssMiB,
            app->idleWakeups);
    }
    return 0;
}
