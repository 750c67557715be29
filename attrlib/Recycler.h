// Keeps up to Keep freed blocks of one size for reuse, for objects made and
// dropped over and over: the loader's views (one per entry) and the file
// layer's buffers (two per file in list mode). Each thread keeps its own
// list, so conversions on several threads share nothing and take no lock; a
// block freed on another thread than the one that took it simply joins that
// thread's list.
#pragma once

#include <cstddef>
#include <new>

namespace halvane {

template <size_t Size, size_t Keep = 256>
class Recycler {
public:
    static void* take() {
        if (!list_.head) return ::operator new(Size);
        Node* n = list_.head;
        list_.head = n->next;
        --list_.count;
        return n;
    }

    static void give(void* p) {
        if (!p) return;
        if (list_.count == Keep) {
            ::operator delete(p);
            return;
        }
        if (!list_.emptiedAtExit) {
            // Touched once per thread, so that what the thread keeps is
            // freed when it ends.
            list_.emptiedAtExit = true;
            static thread_local Emptier emptier;
            (void)emptier;
        }
        Node* n = static_cast<Node*>(p);
        n->next = list_.head;
        list_.head = n;
        ++list_.count;
    }

private:
    struct Node {
        Node* next;
    };
    static_assert(Size >= sizeof(Node));

    // Plain data, constant-initialised: reaching it costs no per-use check
    // that it was made, as a thread_local with a destructor would.
    struct List {
        Node* head;
        size_t count;
        bool emptiedAtExit;
    };
    struct Emptier {
        ~Emptier() {
            while (list_.head) {
                Node* n = list_.head;
                list_.head = n->next;
                ::operator delete(n);
            }
            list_.count = 0;
        }
    };
    static inline thread_local List list_{};
};

}  // namespace halvane
