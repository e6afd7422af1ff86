// PingEngine.cpp - the fields every ping engine starts with.
#include "ping/PingEngine.h"

PingEngine::PingEngine()
    : m_hSocket(kKorNoSocket), m_nReady(0), m_nCount(4), m_nTimeout(1500), m_nUsers(1) {}

PingEngine::~PingEngine() {}
