#include "Platform/Sim/SimDesktop.h"
#include "ProcessEntry.h"

// This machine has no window system of the kind the program serves: it runs on a simulated desktop.
int main() {
    varonel::sim::SimDesktop desktop;
    return varonel::runApplication(desktop.platform());
}
