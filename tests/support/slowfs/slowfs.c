/*
 * slowfs: a read-only view of a folder through FUSE that answers every getattr (and so every
 * stat and name lookup) and every readdir late: after a fixed delay, and for as long as a hold
 * file exists. The tests use it for a network share that answers slowly or not at all; the
 * benchmarks for a slow file system.
 *
 *   slowfs SOURCE MOUNTPOINT [--delay-ms=N] [--hold=FILE] [--log=FILE] [--attr-ms=N] [FUSE options, e.g. -f]
 *
 * The kernel keeps no attributes or names: each stat reaches this program, as a name lookup and
 * then a getattr. With --attr-ms the kernel keeps the attributes a lookup brought for that long,
 * as NFS and sshfs do, while names are still looked up every time: each stat of a path is then
 * one request. With --log, each getattr and readdir is written to FILE as one line
 * ("getattr /a/b"), so a script can count how often each entry was asked for.
 */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

struct options {
    unsigned delay_ms;
    unsigned attr_ms;
    const char* hold;
    const char* log;
    int show_help;
};

static struct options options;
static char source[PATH_MAX];
static int log_fd = -1;

#define OPTION(text, field, value) { text, offsetof(struct options, field), value }
static const struct fuse_opt option_spec[] = {
    OPTION("--delay-ms=%u", delay_ms, 0),
    OPTION("--attr-ms=%u", attr_ms, 0),
    OPTION("--hold=%s", hold, 0),
    OPTION("--log=%s", log, 0),
    OPTION("-h", show_help, 1),
    OPTION("--help", show_help, 1),
    FUSE_OPT_END,
};

static void sleep_ms(unsigned ms)
{
    struct timespec span = {ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&span, &span) != 0 && errno == EINTR)
        ;
}

/* One line per request, written whole: the file is opened for appending. */
static void log_request(const char* what, const char* path)
{
    if (log_fd < 0)
        return;
    char line[PATH_MAX + 32];
    int n = snprintf(line, sizeof line, "%s %s\n", what, path);
    if (n > 0 && (size_t)n < sizeof line && write(log_fd, line, (size_t)n) < 0)
        perror("slowfs: log");
}

/* What makes this file system slow: each answer waits. */
static void answer_late(void)
{
    if (options.delay_ms)
        sleep_ms(options.delay_ms);
    while (options.hold && access(options.hold, F_OK) == 0)
        sleep_ms(20);
}

static int real_path(const char* path, char* out)
{
    if (snprintf(out, PATH_MAX, "%s%s", source, path) >= PATH_MAX)
        return -ENAMETOOLONG;
    return 0;
}

static void* slow_init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    /* Every listing with attributes, as NFS lists for a program that looks at the entries: left to
     * choose, the kernel lists part of a folder without them, and a stat of a name it did not list
     * with them waits behind every other such stat in the folder (one at a time, 2 ms each). */
    conn->want &= ~FUSE_CAP_READDIRPLUS_AUTO;
    cfg->use_ino = 1;
    cfg->attr_timeout = options.attr_ms / 1000.0;
    cfg->entry_timeout = 0;
    cfg->negative_timeout = 0;
    return NULL;
}

static int slow_getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    (void)fi;
    char real[PATH_MAX];
    int error = real_path(path, real);
    if (error)
        return error;
    log_request("getattr", path);
    answer_late();
    return lstat(real, st) == 0 ? 0 : -errno;
}

static int slow_readlink(const char* path, char* buf, size_t size)
{
    char real[PATH_MAX];
    int error = real_path(path, real);
    if (error)
        return error;
    ssize_t n = readlink(real, buf, size - 1);
    if (n < 0)
        return -errno;
    buf[n] = '\0';
    return 0;
}

static int slow_opendir(const char* path, struct fuse_file_info* fi)
{
    char real[PATH_MAX];
    int error = real_path(path, real);
    if (error)
        return error;
    DIR* dir = opendir(real);
    if (!dir)
        return -errno;
    fi->fh = (uint64_t)(uintptr_t)dir;
    return 0;
}

static int slow_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                        enum fuse_readdir_flags flags)
{
    DIR* dir = (DIR*)(uintptr_t)fi->fh;
    log_request("readdir", path);
    answer_late();
    seekdir(dir, offset);
    /* A listing with attributes (as NFS's READDIRPLUS) makes the kernel know the names: a stat of
     * one is then a lookup the kernel sends beside others, not queued behind the folder's lock. */
    const int plus = (flags & FUSE_READDIR_PLUS) != 0;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = entry->d_ino;
        st.st_mode = (mode_t)DTTOIF(entry->d_type);
        if (plus && fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (fill(buf, entry->d_name, &st, telldir(dir), plus ? FUSE_FILL_DIR_PLUS : 0))
            break;
    }
    return 0;
}

static int slow_releasedir(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    closedir((DIR*)(uintptr_t)fi->fh);
    return 0;
}

static int slow_open(const char* path, struct fuse_file_info* fi)
{
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    char real[PATH_MAX];
    int error = real_path(path, real);
    if (error)
        return error;
    int fd = open(real, fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int slow_read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int slow_release(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int slow_statfs(const char* path, struct statvfs* st)
{
    char real[PATH_MAX];
    int error = real_path(path, real);
    if (error)
        return error;
    return statvfs(real, st) == 0 ? 0 : -errno;
}

static int slow_access(const char* path, int mask)
{
    char real[PATH_MAX];
    int error = real_path(path, real);
    if (error)
        return error;
    if (mask & W_OK)
        return -EROFS;
    return access(real, mask) == 0 ? 0 : -errno;
}

static const struct fuse_operations operations = {
    .init = slow_init,
    .getattr = slow_getattr,
    .readlink = slow_readlink,
    .opendir = slow_opendir,
    .readdir = slow_readdir,
    .releasedir = slow_releasedir,
    .open = slow_open,
    .read = slow_read,
    .release = slow_release,
    .statfs = slow_statfs,
    .access = slow_access,
};

/* The first free argument is the source folder; the rest goes to FUSE. */
static int take_source(void* data, const char* arg, int key, struct fuse_args* out)
{
    (void)data;
    (void)out;
    if (key != FUSE_OPT_KEY_NONOPT || source[0])
        return 1;
    if (!realpath(arg, source)) {
        perror(arg);
        return -1;
    }
    return 0;
}

int main(int argc, char* argv[])
{
    struct fuse_args args = FUSE_ARGS_INIT(argc, argv);
    if (fuse_opt_parse(&args, &options, option_spec, take_source) == -1)
        return 1;
    if (options.show_help || !source[0]) {
        fprintf(stderr, "usage: %s SOURCE MOUNTPOINT [--delay-ms=N] [--hold=FILE] [--log=FILE] [--attr-ms=N] [FUSE options]\n"
                        "  --delay-ms=N  each getattr and readdir answers after N milliseconds\n"
                        "  --hold=FILE   and not before FILE is gone\n"
                        "  --log=FILE    each getattr and readdir appended to FILE as a line\n"
                        "  --attr-ms=N   the kernel keeps attributes N ms (names are asked every time)\n"
                        "  -f            stay in the foreground (unmount with fusermount3 -u MOUNTPOINT)\n", argv[0]);
        return options.show_help ? 0 : 1;
    }
    if (options.log) {
        log_fd = open(options.log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log_fd < 0) {
            perror(options.log);
            return 1;
        }
    }
    int status = fuse_main(args.argc, args.argv, &operations, NULL);
    fuse_opt_free_args(&args);
    return status;
}
