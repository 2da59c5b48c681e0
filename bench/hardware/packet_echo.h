/*
 * A minimal echo of Ethernet frames over a packet socket, in plain C: every frame of the type that
 * arrives on the interface goes back with its addresses swapped. The anchor of the raw interface's
 * round trip. One echo at a time, on a thread of its own.
 */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0, or a negative errno when the socket or the thread cannot be made. */
int packet_echo_start(const char *interface_name, uint16_t ethertype);
void packet_echo_stop(void);

#ifdef __cplusplus
}
#endif
