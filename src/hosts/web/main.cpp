// SPDX-License-Identifier: GPL-2.0-or-later
// The game in a web page: the whole program on the web host, in the directory that the page
// fills from the browser's storage, and brings up to date from it as a save locks a file; its
// end is shown in the page.
#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/web/storage_calls.h"
#include "hosts/web/web_host.h"

int main() {
    morvex::WebHost host;
    morvex::StorageCalls calls;
    morvex::Program program(host, morvex::WebHost::kDirectory, &calls);
    host.startRecording();
    const int status = morvex::runProgram(program);
    host.showEnd(status);
    return status;
}
