/* ide_latency: types into a window through XTest and times its repaints
 * through XDamage, for bench/ide_console. The window is found by its title
 * (the whole title); every window below it is watched, since a toolkit may draw
 * into child windows of its own.
 *
 *   ide_latency TITLE stream TEXT
 *       types TEXT and Return, then prints the milliseconds from the Return
 *       key to the last repaint that is followed by one second without one.
 *   ide_latency TITLE keys COUNT
 *       presses COUNT keys ("x", then BackSpace, in turn), each when the
 *       window has been quiet for 30 ms or after 200 ms, and prints the
 *       median and the 90th percentile of key to first repaint.
 *   ide_latency TITLE stream-keys TEXT COUNT
 *       types TEXT and Return, then measures COUNT keys as "keys" does while
 *       the output streams (no quiet wait), then waits for the last repaint.
 *   ide_latency TITLE burst KEY COUNT [TEXT]
 *       COUNT times: learns the repaints the idle window makes by itself
 *       (a blinking caret) for 1.2 s, types TEXT if given, presses KEY (a
 *       keysym name, "ctrl+" or "shift+" before it for a modifier) and
 *       takes the time from KEY to the last repaint of the burst that
 *       follows: the last one, other than the idle window's own, that is
 *       followed by 250 ms without one (a caret blinks again only 500 ms
 *       after it moved). Prints every time and the median. The keyboard
 *       focus stays where the caller put it (a dialog of the window, say).
 *
 *   ide_latency TITLE launch COMMAND [ARGS...]
 *       starts COMMAND in a session of its own, waits (up to 120 s) for a
 *       viewable window whose title matches TITLE and prints the
 *       milliseconds from the start to the last repaint of that window
 *       taller than a line that is followed by two seconds without one: the
 *       window painted and idle. Then ends the command's session.
 *
 * TITLE is a shell pattern (fnmatch): a window whose title names its file
 * is found by "*Kate" and the like; "id:" and a number names the window
 * itself.
 * Output lines are "name value" pairs that the script reads. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <fnmatch.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Taller than one line of console text, far shorter than the view. */
enum { LINE_HEIGHT = 40 };

static Display* dpy;
static int damage_base;
static int trace; /* IDE_LATENCY_TRACE set: every repaint on stderr */

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int title_matches(Window w, const char* title) {
    char* name = NULL;
    int found = 0;
    if (XFetchName(dpy, w, &name) && name) {
        found = fnmatch(title, name, 0) == 0;
        XFree(name);
    }
    return found;
}

static Window find_window(Window root, const char* title) {
    Window parent, *children = NULL;
    unsigned n = 0;
    if (title_matches(root, title)) return root;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
            found = find_window(children[i], title);
    }
    if (children) XFree(children);
    return found;
}

/* One damage object per window of the tree. */
static void watch_tree(Window w) {
    Window root, parent, *children = NULL;
    unsigned n = 0;
    XDamageCreate(dpy, w, XDamageReportRawRectangles);
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return;
    for (unsigned i = 0; i < n; ++i) watch_tree(children[i]);
    if (children) XFree(children);
}

/* Waits up to timeout_ms for a damage event taller than min_height pixels;
 * returns its time or -1. Each event carries one damaged rectangle (raw
 * reports, nothing to acknowledge). A blinking caret repaints its line now and then,
 * while streaming output scrolls the whole view: the end of a stream is
 * judged without repaints of one line. */
static double next_damage_over(double timeout_ms, int min_height) {
    const double end = now_ms() + timeout_ms;
    const int fd = ConnectionNumber(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == damage_base + XDamageNotify) {
                const double at = now_ms();
                const XDamageNotifyEvent* d = (XDamageNotifyEvent*)&e;
                if (trace)
                    fprintf(stderr, "damage %.1f drawable %lx %dx%d+%d+%d\n", at,
                            (unsigned long)d->drawable, d->area.width, d->area.height, d->area.x,
                            d->area.y);
                if (d->area.height > min_height) return at;
            }
        }
        const double left = end - now_ms();
        if (left <= 0) return -1;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        struct timeval tv = {(time_t)(left / 1e3), (suseconds_t)((long)(left * 1e3) % 1000000)};
        select(fd + 1, &set, NULL, NULL, &tv);
    }
}

static double next_damage(double timeout_ms) {
    return next_damage_over(timeout_ms, 0);
}

/* Drains damage taller than a line until the window has been quiet for quiet_ms (or limit_ms
 * passed); returns the time of the last damage seen, or -1. */
static double settle(double quiet_ms, double limit_ms) {
    const double end = now_ms() + limit_ms;
    double last = -1;
    while (now_ms() < end) {
        const double at = next_damage_over(quiet_ms, LINE_HEIGHT);
        if (at < 0) break;
        last = at;
    }
    return last;
}

static KeySym keysym_of(char c) {
    static const struct {
        char c;
        const char* name;
    } names[] = {
        {' ', "space"},       {'(', "parenleft"},    {')', "parenright"}, {',', "comma"},
        {';', "semicolon"},   {'"', "quotedbl"},     {'%', "percent"},    {'*', "asterisk"},
        {'.', "period"},      {'=', "equal"},        {':', "colon"},      {'\\', "backslash"},
        {'$', "dollar"},      {'+', "plus"},         {'-', "minus"},      {'\'', "apostrophe"},
        {'[', "bracketleft"}, {']', "bracketright"}, {'/', "slash"},      {'_', "underscore"}};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (names[i].c == c) return XStringToKeysym(names[i].name);
    char s[2] = {c, 0};
    return XStringToKeysym(s);
}

static void press(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    const int shifted = code && XkbKeycodeToKeysym(dpy, code, 0, 0) != sym;
    if (!code) {
        fprintf(stderr, "ide_latency: no key for keysym %lu\n", (unsigned long)sym);
        exit(1);
    }
    if (shifted) XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
    XFlush(dpy);
}

static void type_text(const char* text) {
    for (const char* p = text; *p; ++p) {
        press(keysym_of(*p));
        /* The toolkit reads the keys in order; a short pause keeps it from
         * coalescing a whole line into one repaint, as a typist would. */
        settle(5, 50);
    }
}

/* The repaints an idle window makes by itself, by drawable and rectangle. */
enum { MAX_IDLE = 64 };
static struct {
    Drawable drawable;
    XRectangle area;
} idle_areas[MAX_IDLE];
static int idle_count;

static int is_idle_area(const XDamageNotifyEvent* d) {
    for (int i = 0; i < idle_count; ++i)
        if (idle_areas[i].drawable == d->drawable && idle_areas[i].area.x == d->area.x &&
            idle_areas[i].area.y == d->area.y && idle_areas[i].area.width == d->area.width &&
            idle_areas[i].area.height == d->area.height)
            return 1;
    return 0;
}

/* Waits up to timeout_ms for a repaint that is not one of the idle window's
 * own; learning, every repaint seen is added to them instead. Returns the
 * time of the repaint or -1. */
static double next_burst_damage(double timeout_ms, int learning) {
    const double end = now_ms() + timeout_ms;
    const int fd = ConnectionNumber(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type != damage_base + XDamageNotify) continue;
            const XDamageNotifyEvent* d = (XDamageNotifyEvent*)&e;
            const double at = now_ms();
            if (learning) {
                if (!is_idle_area(d) && idle_count < MAX_IDLE) {
                    idle_areas[idle_count].drawable = d->drawable;
                    idle_areas[idle_count++].area = d->area;
                }
                continue;
            }
            if (is_idle_area(d)) continue;
            if (trace)
                fprintf(stderr, "burst damage %.1f %dx%d+%d+%d\n", at, d->area.width,
                        d->area.height, d->area.x, d->area.y);
            return at;
        }
        const double left = end - now_ms();
        if (left <= 0) return -1;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        struct timeval tv = {(time_t)(left / 1e3), (suseconds_t)((long)(left * 1e3) % 1000000)};
        select(fd + 1, &set, NULL, NULL, &tv);
    }
}

static void press_spec(const char* spec) {
    KeySym modifier = NoSymbol;
    if (strncmp(spec, "ctrl+", 5) == 0) modifier = XK_Control_L, spec += 5;
    if (strncmp(spec, "shift+", 6) == 0) modifier = XK_Shift_L, spec += 6;
    const KeySym sym = XStringToKeysym(spec);
    if (sym == NoSymbol) {
        fprintf(stderr, "ide_latency: unknown key %s\n", spec);
        exit(2);
    }
    const KeyCode mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(dpy, modifier);
    if (mod) XTestFakeKeyEvent(dpy, mod, True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (mod) XTestFakeKeyEvent(dpy, mod, False, CurrentTime);
    XFlush(dpy);
}

static int cmp(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static void measure_keys(int count, int wait_quiet) {
    double* lat = calloc((size_t)count, sizeof(double));
    int got = 0, missed = 0;
    for (int i = 0; i < count; ++i) {
        if (wait_quiet) settle(30, 200);
        const double t0 = now_ms();
        press(i % 2 ? XK_BackSpace : XK_x);
        if (trace) fprintf(stderr, "key %.1f\n", t0);
        const double at = next_damage(1000);
        if (at < 0)
            ++missed;
        else
            lat[got++] = at - t0;
    }
    if (got) {
        qsort(lat, (size_t)got, sizeof(double), cmp);
        printf("key_median_ms %.3f\nkey_p90_ms %.3f\n", lat[got / 2], lat[(got * 9) / 10]);
    }
    printf("keys_without_repaint %d\n", missed);
    free(lat);
}

static double median_of(double* values, int n) {
    qsort(values, (size_t)n, sizeof(double), cmp);
    return values[n / 2];
}

static void measure_bursts(const char* key, int count, const char* text) {
    double* lat = calloc((size_t)count, sizeof(double));
    int got = 0;
    for (int i = 0; i < count; ++i) {
        /* Quiet first: nothing but the idle window's own repaints for
         * 300 ms (at most 5 s), then 1.2 s of learning them. */
        idle_count = 0;
        const double give_up = now_ms() + 5000;
        while (now_ms() < give_up && next_burst_damage(300, 0) >= 0) {
        }
        next_burst_damage(1200, 1);
        if (text) {
            type_text(text);
            /* The typed keys' own repaints are over before KEY. */
            while (next_burst_damage(300, 0) >= 0) {
            }
        }
        const double t0 = now_ms();
        press_spec(key);
        if (trace) fprintf(stderr, "key %.1f\n", t0);
        double end = -1, at;
        /* The first repaint may be long in coming (a file loaded first). */
        while ((at = next_burst_damage(end < 0 ? 30000 : 250, 0)) >= 0 && at - t0 < 30000) end = at;
        printf("burst_ms %.1f\n", end < 0 ? -1.0 : end - t0);
        fflush(stdout);
        if (end >= 0) lat[got++] = end - t0;
    }
    if (got) printf("burst_median_ms %.1f\n", median_of(lat, got));
    printf("bursts_without_repaint %d\n", count - got);
    free(lat);
}

/* The launch mode: COMMAND started at once, its window waited for, then
 * its repaints until it is idle. */
static int measure_launch(const char* title, char** command) {
    const double t0 = now_ms();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        setsid();
        execvp(command[0], command);
        _exit(127);
    }
    Window win = 0;
    double found = -1;
    int status = 0;
    while (!win && now_ms() - t0 < 120000) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            fprintf(stderr, "ide_latency: %s ended before its window showed\n", command[0]);
            return 1;
        }
        win = find_window(DefaultRootWindow(dpy), title);
        if (win) {
            found = now_ms();
        } else {
            struct timespec t = {0, 5000000};
            nanosleep(&t, NULL);
        }
    }
    int rc = 0;
    if (!win) {
        fprintf(stderr, "ide_latency: no window titled \"%s\" within 120 s\n", title);
        rc = 1;
    } else {
        watch_tree(win);
        XSync(dpy, False);
        const double last = settle(2000, 120000);
        printf("launch_ms %.1f\n", (last < 0 ? found : last) - t0);
    }
    kill(-pid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) != pid; ++i) {
        struct timespec t = {0, 100000000};
        nanosleep(&t, NULL);
    }
    /* Helpers of the program that outlived it go with its session. */
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    return rc;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr,
                "usage: ide_latency TITLE stream TEXT | keys COUNT | stream-keys TEXT COUNT | "
                "burst KEY COUNT [TEXT] | launch COMMAND [ARGS...]\n");
        return 2;
    }
    trace = getenv("IDE_LATENCY_TRACE") != NULL;
    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "ide_latency: no display\n");
        return 1;
    }
    int err, ev, major, minor;
    if (!XDamageQueryExtension(dpy, &damage_base, &err) ||
        !XTestQueryExtension(dpy, &ev, &err, &major, &minor)) {
        fprintf(stderr, "ide_latency: the X server lacks DAMAGE or XTEST\n");
        return 1;
    }
    if (strcmp(argv[2], "launch") == 0) return measure_launch(argv[1], argv + 3);
    Window win = 0;
    if (strncmp(argv[1], "id:", 3) == 0) win = (Window)strtoul(argv[1] + 3, NULL, 0);
    for (int i = 0; i < 600 && !win; ++i) {
        win = find_window(DefaultRootWindow(dpy), argv[1]);
        if (!win) {
            struct timespec t = {0, 100000000};
            nanosleep(&t, NULL);
        }
    }
    if (!win) {
        fprintf(stderr, "ide_latency: no window titled \"%s\"\n", argv[1]);
        return 1;
    }
    /* A burst's key goes where the caller put the focus (a dialog, say). */
    if (strcmp(argv[2], "burst") != 0) XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
    watch_tree(win);
    XSync(dpy, False);
    settle(500, 20000);

    if (strcmp(argv[2], "keys") == 0) {
        measure_keys(atoi(argv[3]), 1);
    } else if (strcmp(argv[2], "burst") == 0) {
        if (argc < 5) return 2;
        measure_bursts(argv[3], atoi(argv[4]), argc > 5 ? argv[5] : NULL);
    } else if (strcmp(argv[2], "stream") == 0 || strcmp(argv[2], "stream-keys") == 0) {
        const int keys = strcmp(argv[2], "stream-keys") == 0;
        if (keys && argc < 5) return 2;
        type_text(argv[3]);
        press(XK_Return);
        const double t0 = now_ms();
        if (keys) measure_keys(atoi(argv[4]), 0);
        const double last = settle(1000, 600000);
        printf("stream_ms %.1f\n", last < 0 ? 0.0 : last - t0);
    } else {
        fprintf(stderr, "ide_latency: unknown mode %s\n", argv[2]);
        return 2;
    }
    XCloseDisplay(dpy);
    return 0;
}
