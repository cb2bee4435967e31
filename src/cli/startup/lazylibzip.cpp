// quillon-cli loads libzip when a command first touches a zip, not at its
// start: most commands never do, and libzip brings libcrypto, bzip2 and zstd
// with it, which cost every start about a millisecond. Each function below
// stands for libzip's own of the same name and hands the call on to it.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <zip.h>

namespace {

// The handle is opened on the first call from any wrapper and kept in a function-local static,
// which C++ initialises once even when several threads arrive together. It is never passed to
// dlclose, so the function pointers the wrappers keep, and strings that live inside the library,
// stay valid until the process ends.
void *libzip()
{
    static void *handle = [] {
        // RTLD_NOW resolves the library's undefined functions here, so a broken dependency shows
        // up as a load error and not in the middle of writing an archive. RTLD_LOCAL keeps its
        // symbols from serving libraries loaded later.
        void *h = ::dlopen(QUILLON_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            // As when the dynamic loader finds a library missing at start.
            std::fprintf(stderr, "quillon-cli: %s\n", ::dlerror());
            // Ending the process here means that no caller has to handle a null handle.
            std::exit(1);
        }
        return h;
    }();
    return handle;
}

// Function can't be deduced from the argument, so the caller names it. Nothing checks it against
// the library: the type comes from zip.h, and the loaded library must have the same signature
// under that name.
template<typename Function>
Function libzipFunction(const char *name)
{
    // The lookup goes through libzip's own handle because this program defines functions of the
    // same names. A search of the global scope could find the wrapper itself, which would then
    // call itself without end.
    void *f = ::dlsym(libzip(), name);
    if (!f) {
        std::fprintf(stderr, "quillon-cli: %s has no %s\n", QUILLON_LIBZIP_SONAME, name);
        std::exit(1);
    }
    // Standard C++ leaves a cast from an object pointer to a function pointer to the
    // implementation; POSIX systems support it for dlsym results.
    return reinterpret_cast<Function>(f);
}

} // namespace

// libzip's function of this name, looked up once.
#define QUILLON_LIBZIP(name)                                                                       \
    ([] {                                                                                          \
        static const auto f = libzipFunction<decltype(&::name)>(#name);                            \
        return f;                                                                                  \
    }())

extern "C" {

int zip_close(zip_t *a0)
{
    // Each use of the macro is a lambda of its own with its own static pointer, so zip_close is
    // looked up on the first call here and later calls go straight through the pointer. Inside
    // decltype the name gives only its type and calls nothing.
    return QUILLON_LIBZIP(zip_close)(a0);
}

int zip_delete(zip_t *a0, zip_uint64_t a1)
{
    return QUILLON_LIBZIP(zip_delete)(a0, a1);
}

void zip_discard(zip_t *a0)
{
    QUILLON_LIBZIP(zip_discard)(a0);
}

void zip_error_fini(zip_error_t *a0)
{
    QUILLON_LIBZIP(zip_error_fini)(a0);
}

// Touches no archive, yet loads the library when it is the first wrapper called.
void zip_error_init(zip_error_t *a0)
{
    QUILLON_LIBZIP(zip_error_init)(a0);
}

void zip_error_init_with_code(zip_error_t *a0, int a1)
{
    QUILLON_LIBZIP(zip_error_init_with_code)(a0, a1);
}

const char *zip_error_strerror(zip_error_t *a0)
{
    return QUILLON_LIBZIP(zip_error_strerror)(a0);
}

int zip_fclose(zip_file_t *a0)
{
    return QUILLON_LIBZIP(zip_fclose)(a0);
}

zip_int64_t zip_file_add(zip_t *a0, const char *a1, zip_source_t *a2, zip_flags_t a3)
{
    return QUILLON_LIBZIP(zip_file_add)(a0, a1, a2, a3);
}

int zip_file_get_external_attributes(zip_t *a0, zip_uint64_t a1, zip_flags_t a2, zip_uint8_t *a3,
                                     zip_uint32_t *a4)
{
    return QUILLON_LIBZIP(zip_file_get_external_attributes)(a0, a1, a2, a3, a4);
}

int zip_file_rename(zip_t *a0, zip_uint64_t a1, const char *a2, zip_flags_t a3)
{
    return QUILLON_LIBZIP(zip_file_rename)(a0, a1, a2, a3);
}

int zip_file_replace(zip_t *a0, zip_uint64_t a1, zip_source_t *a2, zip_flags_t a3)
{
    return QUILLON_LIBZIP(zip_file_replace)(a0, a1, a2, a3);
}

const char *zip_file_strerror(zip_file_t *a0)
{
    return QUILLON_LIBZIP(zip_file_strerror)(a0);
}

zip_file_t *zip_fopen_index(zip_t *a0, zip_uint64_t a1, zip_flags_t a2)
{
    return QUILLON_LIBZIP(zip_fopen_index)(a0, a1, a2);
}

zip_int64_t zip_fread(zip_file_t *a0, void *a1, zip_uint64_t a2)
{
    return QUILLON_LIBZIP(zip_fread)(a0, a1, a2);
}

const char *zip_get_name(zip_t *a0, zip_uint64_t a1, zip_flags_t a2)
{
    return QUILLON_LIBZIP(zip_get_name)(a0, a1, a2);
}

zip_int64_t zip_get_num_entries(zip_t *a0, zip_flags_t a1)
{
    return QUILLON_LIBZIP(zip_get_num_entries)(a0, a1);
}

// A library that can't be loaded is not reported through a2: the process has exited before
// libzip's zip_open could run.
zip_t *zip_open(const char *a0, int a1, int *a2)
{
    return QUILLON_LIBZIP(zip_open)(a0, a1, a2);
}

zip_t *zip_open_from_source(zip_source_t *a0, int a1, zip_error_t *a2)
{
    return QUILLON_LIBZIP(zip_open_from_source)(a0, a1, a2);
}

int zip_set_file_compression(zip_t *a0, zip_uint64_t a1, zip_int32_t a2, zip_uint32_t a3)
{
    return QUILLON_LIBZIP(zip_set_file_compression)(a0, a1, a2, a3);
}

// Only the pointer is handed on and nothing is copied here, so how long the buffer must live, and
// who frees it, is settled between the caller and libzip.
zip_source_t *zip_source_buffer(zip_t *a0, const void *a1, zip_uint64_t a2, int a3)
{
    return QUILLON_LIBZIP(zip_source_buffer)(a0, a1, a2, a3);
}

zip_source_t *zip_source_file(zip_t *a0, const char *a1, zip_uint64_t a2, zip_int64_t a3)
{
    return QUILLON_LIBZIP(zip_source_file)(a0, a1, a2, a3);
}

zip_source_t *zip_source_buffer_create(const void *a0, zip_uint64_t a1, int a2, zip_error_t *a3)
{
    return QUILLON_LIBZIP(zip_source_buffer_create)(a0, a1, a2, a3);
}

zip_source_t *zip_source_buffer_fragment(zip_t *a0, const zip_buffer_fragment_t *a1,
                                         zip_uint64_t a2, int a3)
{
    return QUILLON_LIBZIP(zip_source_buffer_fragment)(a0, a1, a2, a3);
}

int zip_source_close(zip_source_t *a0)
{
    return QUILLON_LIBZIP(zip_source_close)(a0);
}

zip_error_t *zip_source_error(zip_source_t *a0)
{
    return QUILLON_LIBZIP(zip_source_error)(a0);
}

void zip_source_free(zip_source_t *a0)
{
    QUILLON_LIBZIP(zip_source_free)(a0);
}

void zip_source_keep(zip_source_t *a0)
{
    QUILLON_LIBZIP(zip_source_keep)(a0);
}

int zip_source_open(zip_source_t *a0)
{
    return QUILLON_LIBZIP(zip_source_open)(a0);
}

zip_int64_t zip_source_read(zip_source_t *a0, void *a1, zip_uint64_t a2)
{
    return QUILLON_LIBZIP(zip_source_read)(a0, a1, a2);
}

int zip_source_stat(zip_source_t *a0, zip_stat_t *a1)
{
    return QUILLON_LIBZIP(zip_source_stat)(a0, a1);
}

int zip_stat_index(zip_t *a0, zip_uint64_t a1, zip_flags_t a2, zip_stat_t *a3)
{
    return QUILLON_LIBZIP(zip_stat_index)(a0, a1, a2, a3);
}

void zip_stat_init(zip_stat_t *a0)
{
    QUILLON_LIBZIP(zip_stat_init)(a0);
}

const char *zip_strerror(zip_t *a0)
{
    return QUILLON_LIBZIP(zip_strerror)(a0);
}

} // extern "C"
