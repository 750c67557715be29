#include <cstdio>

int main() {
    std::puts("** Halvane **");
    return 0;
}
