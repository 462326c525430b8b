#include "compat/output_guard/stop_signals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <new>
#include <signal.h>
#include <unistd.h>

namespace output_guard {

namespace {

// A handler may run on any thread, at any moment, also while another thread names or forgets
// a file: each slot passes from hand to hand through its state alone, and a handler only
// reads the names of the slots it took.
enum SlotState : int
{
    empty,
    changing,
    named,
    removing,
};

struct Slot
{
    std::atomic<int> state{empty};
    char* path = nullptr;
};

static_assert(std::atomic<int>::is_always_lock_free);

// More new files than this at once are beyond any run of ours (each output and side file has
// one while it is written).
constexpr int slot_count = 256;
Slot slots[slot_count];

std::atomic<bool> old_files_kept{false};

// Installed with the default action restored on entry and the signal left unblocked: raising
// it again ends the process as the signal would have.
void remove_and_end(int signal_number)
{
    remove_new_files_now();
    ::raise(signal_number);
}

} // namespace

void remove_new_files_on_stop_signals()
{
    for ( int signal_number : {SIGINT, SIGTERM, SIGHUP} )
    {
        struct sigaction current = {};
        if ( ::sigaction(signal_number, nullptr, &current) != 0 ||
             (current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL )
            continue;
        struct sigaction action = {};
        action.sa_handler = remove_and_end;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signal_number, &action, nullptr);
    }
}

void remove_new_files_now()
{
    for ( Slot& slot : slots )
    {
        int expected = named;
        if ( slot.state.compare_exchange_strong(expected, removing) )
            ::unlink(slot.path);
    }
}

void keep_old_files()
{
    old_files_kept.store(true);
}

bool keeping_old_files()
{
    return old_files_kept.load();
}

namespace detail {

int name_new_file(const char* path)
{
    std::size_t size = std::strlen(path) + 1;
    char* copy = new (std::nothrow) char[size];
    if ( !copy )
        return -1;
    std::memcpy(copy, path, size);
    for ( int ticket = 0; ticket < slot_count; ticket++ )
    {
        int expected = empty;
        if ( slots[ticket].state.compare_exchange_strong(expected, changing) )
        {
            slots[ticket].path = copy;
            slots[ticket].state.store(named);
            return ticket;
        }
    }
    delete[] copy;
    return -1;
}

void forget_new_file(int ticket)
{
    if ( ticket < 0 || ticket >= slot_count )
        return;
    Slot& slot = slots[ticket];
    int expected = named;
    // A handler that took the slot is ending the process: its name stays with it.
    if ( !slot.state.compare_exchange_strong(expected, changing) )
        return;
    delete[] slot.path;
    slot.path = nullptr;
    slot.state.store(empty);
}

} // namespace detail

} // namespace output_guard
