// Starts a program and reports, as one line of JSON, how long it took until its tray icon
// was embedded and mapped, and its memory after it has idled, from /proc/PID/smaps:
//   ussKiB        Private_Clean + Private_Dirty of all mappings, as the kernel counts them now
//   ussQtPrivKiB  the same with every resident page of Qt's libraries and plugins counted as
//                 the process's own (the desktop runs no other Qt program)
//   ussQtSharedKiB  the same with Qt's clean library pages counted as shared (a Qt desktop);
//                 their dirty pages (relocations, data) stay, they are private either way
//   anonKiB, rssKiB, pssKiB  as in smaps_rollup.
// The kernel's own USS counts a library page as private whenever no other process maps it
// at that moment, so it swings by megabytes with what else runs; the two Qt figures do not.
// Needs an X server with a tray (scripts/with-desktop.sh).
//
//   tray_probe IDLE_SECONDS PROGRAM [ARGS...]
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// A viewable window of `pid` between 16 and 64 pixels wide below another client's window:
// the icon after the tray reparented it.
bool iconMapped(xcb_connection_t* c, xcb_window_t window, xcb_atom_t pidAtom, pid_t pid,
                xcb_window_t root)
{
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree)
        return false;
    const int count = xcb_query_tree_children_length(tree);
    xcb_window_t* children = xcb_query_tree_children(tree);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        const xcb_window_t child = children[i];
        auto* property = xcb_get_property_reply(
            c, xcb_get_property(c, 0, child, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool ours =
            property && xcb_get_property_value_length(property) == 4 &&
            *static_cast<uint32_t*>(xcb_get_property_value(property)) == static_cast<uint32_t>(pid);
        std::free(property);
        if (ours && window != root) {
            auto* attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, child), nullptr);
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, child), nullptr);
            found = attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                    geometry->width >= 16 && geometry->width <= 64;
            std::free(attributes);
            std::free(geometry);
        }
        if (!found)
            found = iconMapped(c, child, pidAtom, pid, root);
    }
    std::free(tree);
    return found;
}

struct Memory {
    long rss = 0, pss = 0, anonymous = 0, privateClean = 0, privateDirty = 0;
    long qtPrivateClean = 0, qtShared = 0;
};

bool isQt(const std::string& mapping)
{
    return mapping.find("/libQt6") != std::string::npos ||
           mapping.find("/qt6/plugins/") != std::string::npos;
}

// Sums /proc/PID/smaps: a header line per mapping (address range first, path last), then
// "Key:   N kB" lines.
Memory memoryOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps");
    Memory m;
    bool qt = false;
    std::string line;
    while (std::getline(file, line)) {
        const auto colon = line.find(':');
        const bool field = colon != std::string::npos && line.find(' ') > colon;
        if (!field) {
            qt = isQt(line);
            continue;
        }
        const std::string key = line.substr(0, colon);
        const long kib = std::atol(line.c_str() + colon + 1);
        if (key == "Rss")
            m.rss += kib;
        else if (key == "Pss")
            m.pss += kib;
        else if (key == "Anonymous")
            m.anonymous += kib;
        else if (key == "Private_Clean") {
            m.privateClean += kib;
            if (qt)
                m.qtPrivateClean += kib;
        } else if (key == "Private_Dirty")
            m.privateDirty += kib;
        else if (qt && (key == "Shared_Clean" || key == "Shared_Dirty"))
            m.qtShared += kib;
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tray_probe IDLE_SECONDS PROGRAM [ARGS...]\n");
        return 2;
    }
    const int idleSeconds = std::atoi(argv[1]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tray_probe: no X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");

    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror("tray_probe: spawn");
        return 2;
    }
    double ms = -1;
    while (std::chrono::steady_clock::now() - started < std::chrono::seconds(20)) {
        if (iconMapped(c, root, pidAtom, pid, root)) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                           started)
                     .count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const Memory m = memoryOf(pid);
    const long uss = m.privateClean + m.privateDirty;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(c);
    std::printf("{\"trayMs\": %.1f, \"ussKiB\": %ld, \"ussQtPrivKiB\": %ld, "
                "\"ussQtSharedKiB\": %ld, \"anonKiB\": %ld, \"rssKiB\": %ld, \"pssKiB\": %ld}\n",
                ms, uss, uss + m.qtShared, uss - m.qtPrivateClean, m.anonymous, m.rss, m.pss);
    return ms < 0 ? 1 : 0;
}
