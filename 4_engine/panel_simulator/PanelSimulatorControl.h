#pragma once
// The line-based control channel of a running simulator, for tests and people:
//
//   list                                      one line per card on the network: index, address,
//                                             port, version, assigned, requests, assignments and
//                                             reboots received
//   add <card>                                puts a card on the network, announced from the
//                                             next round; <card> is one JSON object as in the
//                                             wall description's "cards"; answers its index
//                                             (at most 4096 cards, removed ones included)
//   remove <card>                             takes the card off the network for good (the
//                                             other cards keep their indexes)
//   get <card> <sub slot> <pid> <instance>    the parameter's value in hexadecimal
//   set <card> <sub slot> <pid> <instance> <hex>   sets (or adds) the parameter
//   assignment <card>                         the last assignment frame received, in hexadecimal
//   silence <card> <rounds>                   the card is gone for that many rounds (0: back)
//   type <card> <sub slot> <template>         the node announces another panel type (hex key)
//   move <card> <port>                        the card sits on another output port (refused
//                                             when a card there has its address)
//   fault <card> <fault> <value>              drop <n> | errors <0|1> | noconfirm <0|1> |
//                                             transaction <offset> | subslot <offset> |
//                                             truncate <0|1> | overlength <0|1> |
//                                             version <0-15, or -1 for the card's own> |
//                                             delay <milliseconds, 0 for none> |
//                                             refuse <0|1> | busy <busy replies, 0-99> |
//                                             busyinterval <milliseconds> |
//                                             dropafter <chunks, -1 never>
//                                             (the last four are the wall description's
//                                             refusesAnswers, busyReplies, busyIntervalMs and
//                                             dropAfterChunks)
//   block <card> <sub slot> <block id>        the block the card holds, in hexadecimal
//   quit                                      ends the program
//
// Numbers are decimal or 0x-prefixed hexadecimal. Every command answers one line ("ok", a value,
// or "error: <reason>"), except list, which answers one line per card. Same thread as the
// simulator.

#include <QString>

class PanelSimulator;

QString runControlCommand(PanelSimulator &simulator, const QString &line, bool *quit);
