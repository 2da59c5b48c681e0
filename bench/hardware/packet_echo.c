/*
 * Sends each frame of one ethertype back to its sender from a single thread. Starting binds the
 * shared socket before creating the thread, so the loop finds it ready. Stopping sets an atomic
 * flag, joins the thread and only then closes the socket, which the loop uses until it ends.
 */
#include "packet_echo.h"

#include <arpa/inet.h>
#include <errno.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <pthread.h>
#include <stdatomic.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static int echo_socket = -1;
static pthread_t echo_thread;
static atomic_int echo_stop;

static void *echo_loop(void *unused)
{
	unsigned char frame[2048];
	unsigned char address[6];
	struct pollfd readable = { .fd = echo_socket, .events = POLLIN };

	(void)unused;
	while (!atomic_load(&echo_stop)) {
		/* The 100 ms limit lets an idle loop notice the stop flag. */
		if (poll(&readable, 1, 100) != 1)
			continue;
		ssize_t length = recv(echo_socket, frame, sizeof(frame), 0);
		/* Drops a failed recv (-1) and anything shorter than an Ethernet header, 6 + 6 + 2 bytes. */
		if (length < 14)
			continue;
		memcpy(address, frame, 6);
		memcpy(frame, frame + 6, 6);
		memcpy(frame + 6, address, 6);
		send(echo_socket, frame, (size_t)length, 0);
	}
	return NULL;
}

int packet_echo_start(const char *interface_name, uint16_t ethertype)
{
	struct sockaddr_ll bound;
	int error;

	echo_socket = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ethertype));
	if (echo_socket < 0)
		return -errno;
	memset(&bound, 0, sizeof(bound));
	bound.sll_family = AF_PACKET;
	bound.sll_protocol = htons(ethertype);
	bound.sll_ifindex = (int)if_nametoindex(interface_name);
	if (bind(echo_socket, (struct sockaddr *)&bound, sizeof(bound)) != 0) {
		error = -errno;
		goto close_socket;
	}
	atomic_store(&echo_stop, 0);
	/* pthread_create returns its error number instead of setting errno, so it is negated directly. */
	error = -pthread_create(&echo_thread, NULL, echo_loop, NULL);
	if (error)
		goto close_socket;
	return 0;

close_socket:
	close(echo_socket);
	echo_socket = -1;
	return error;
}

void packet_echo_stop(void)
{
	if (echo_socket < 0)
		return;
	atomic_store(&echo_stop, 1);
	pthread_join(echo_thread, NULL);
	close(echo_socket);
	echo_socket = -1;
}
