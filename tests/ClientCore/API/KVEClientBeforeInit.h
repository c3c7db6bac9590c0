/* The C side of the client interface's test, compiled as C. */
#ifndef KVECLIENT_BEFORE_INIT_H
#define KVECLIENT_BEFORE_INIT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Calls every entry before the client starts; null when each answered as it should, else the
 * name of the first entry that did not. */
const char* KVEClientFirstWrongAnswerBeforeInit(void);

#ifdef __cplusplus
}
#endif

#endif
