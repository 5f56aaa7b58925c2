/* Preloaded into the game by the monitor runs: appends the time of every
 * buffer swap, in seconds on the monotonic clock, to the file named by
 * SWAP_TIMES, so that a run counts the frames the game shows in a second. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct GLFWwindow GLFWwindow;

void glfwSwapBuffers(GLFWwindow* window) {
    static void (*real)(GLFWwindow*);
    static int out = -2;
    if (real == NULL) real = (void (*)(GLFWwindow*))dlsym(RTLD_NEXT, "glfwSwapBuffers");
    if (out == -2) {
        const char* file = getenv("SWAP_TIMES");
        out = file != NULL ? open(file, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    }
    real(window);
    if (out < 0) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    int length = snprintf(line, sizeof line, "%.6f\n", now.tv_sec + now.tv_nsec / 1e9);
    if (write(out, line, (size_t)length) != length) out = -1;
}
