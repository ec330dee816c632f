#include "insight/mqtt/MqttConnection.h"

#include <mosquitto.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace zelvan {

namespace {

// libmosquitto wants one initialisation per process before its first client.
// A static's guarded start rather than std::call_once, whose thread-local
// hand-over would make the program need the dynamic loader by name.
void InitLibraryOnce() {
  static const bool initialised = mosquitto_lib_init() == MOSQ_ERR_SUCCESS;
  (void)initialised;
}

}  // namespace

MqttConnection::MqttConnection(const MqttTarget& target, const std::string& caFile,
                               const MqttMessage& will, int keepaliveSeconds)
    : target_(target), keepaliveSeconds_(keepaliveSeconds) {
  InitLibraryOnce();
  // No client id: the broker gives each connection one of its own.
  mosq_ = mosquitto_new(nullptr, true, this);
  if (mosq_ == nullptr) {
    setupFailure_ = {MqttState::kUnreachable, "out of memory"};
    return;
  }
  mosquitto_connect_callback_set(mosq_, &MqttConnection::OnConnect);
  mosquitto_disconnect_callback_set(mosq_, &MqttConnection::OnDisconnect);
  mosquitto_publish_callback_set(mosq_, &MqttConnection::OnPublish);
  mosquitto_will_set(mosq_, will.topic.c_str(), static_cast<int>(will.payload.size()),
                     will.payload.data(), will.qos, will.retain);
  if (!target.user.empty())
    mosquitto_username_pw_set(mosq_, target.user.c_str(),
                              target.password ? target.password->c_str() : nullptr);
  if (!target.tls) return;
  const int rc = caFile.empty()
                     ? mosquitto_int_option(mosq_, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                     : mosquitto_tls_set(mosq_, caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
  if (rc != MOSQ_ERR_SUCCESS)
    setupFailure_ = {MqttState::kTlsFailed, "cannot use the CA file " + caFile};
}

MqttConnection::~MqttConnection() {
  if (mosq_ != nullptr) mosquitto_destroy(mosq_);
}

MqttOutcome MqttConnection::Connect() {
  if (setupFailure_.state != MqttState::kConnecting) return setupFailure_;
  Broken();
  // The library sends QoS 1 and 2 messages again on the new connection; their
  // places are freed so that one it gave up on cannot hold the window shut.
  unconfirmed1_.clear();
  connackCode_ = -1;
  errno = 0;
  const int rc = mosquitto_connect_async(mosq_, target_.host.c_str(), target_.port,
                                         keepaliveSeconds_);
  if (rc != MOSQ_ERR_SUCCESS) return Failure(rc, errno);
  return {};
}

MqttOutcome MqttConnection::Service() {
  errno = 0;
  const int rc = mosquitto_loop(mosq_, 0, 1);
  const int error = errno;
  if (rc == MOSQ_ERR_SUCCESS) {
    return connected_ ? MqttOutcome{MqttState::kConnected, {}} : MqttOutcome{};
  }
  Broken();
  return Failure(rc, error);
}

bool MqttConnection::Publish(const MqttMessage& m) {
  if (!connected_) return false;
  int mid = 0;
  publishing_ = true;
  writtenAtOnce_ = false;
  const int rc = mosquitto_publish(mosq_, &mid, m.topic.c_str(), static_cast<int>(m.payload.size()),
                                   m.payload.data(), m.qos, m.retain);
  publishing_ = false;
  if (rc != MOSQ_ERR_SUCCESS) return false;
  if (!writtenAtOnce_) (m.qos == 0 ? unconfirmed0_ : unconfirmed1_).insert(mid);
  return true;
}

void MqttConnection::Hold(bool held) {
  const int fd = mosquitto_socket(mosq_);
  const int on = held ? 1 : 0;
  if (fd >= 0) setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on);  // a hint: failure costs only packets
}

void MqttConnection::Disconnect() {
  if (!connected_) return;
  mosquitto_disconnect(mosq_);
  mosquitto_loop(mosq_, 0, 1);  // writes the goodbye
  Broken();
}

bool MqttConnection::WantsWrite() const { return mosq_ != nullptr && mosquitto_want_write(mosq_); }

void MqttConnection::WaitForBroker(std::chrono::milliseconds timeout) const {
  pollfd socket{mosq_ != nullptr ? mosquitto_socket(mosq_) : -1, POLLIN, 0};
  if (socket.fd < 0) return;
  poll(&socket, 1, static_cast<int>(timeout.count()));
}

uint64_t MqttConnection::TakeLost() {
  const uint64_t lost = lost_;
  lost_ = 0;
  return lost;
}

// QoS 0 messages not yet written die with the socket; the library sends
// QoS 1 and 2 again on the next connection.
void MqttConnection::Broken() {
  connected_ = false;
  lost_ += unconfirmed0_.size();
  unconfirmed0_.clear();
}

MqttOutcome MqttConnection::Failure(int rc, int error) const {
  // Before the broker's CONNACK, a TLS connection fails in the handshake the
  // library names only as a bad argument or a protocol error; a socket's own
  // errors (refused, timed out) stay what they are.
  const bool inHandshake = target_.tls && connackCode_ == -1 && rc != MOSQ_ERR_EAI &&
                           rc != MOSQ_ERR_ERRNO && rc != MOSQ_ERR_CONN_REFUSED;
  if (inHandshake && rc != MOSQ_ERR_TLS)
    return {MqttState::kTlsFailed, "the handshake did not complete: is the port a TLS listener?"};
  switch (rc) {
    case MOSQ_ERR_EAI: return {MqttState::kUnknownHost, target_.host};
    case MOSQ_ERR_TLS: return {MqttState::kTlsFailed, mosquitto_strerror(rc)};
    case MOSQ_ERR_CONN_REFUSED:
      // MQTT 3.1.1: 4 is a bad user name or password, 5 not authorised.
      return {connackCode_ == 4 || connackCode_ == 5 ? MqttState::kAuthFailed
                                                     : MqttState::kBrokerRefused,
              mosquitto_connack_string(connackCode_)};
    case MOSQ_ERR_ERRNO:
      if (error == ECONNREFUSED) return {MqttState::kRefused, std::strerror(error)};
      return {MqttState::kUnreachable, error != 0 ? std::strerror(error) : "connection failed"};
    default: return {MqttState::kUnreachable, mosquitto_strerror(rc)};
  }
}

void MqttConnection::OnConnect(mosquitto*, void* self, int rc) {
  auto* connection = static_cast<MqttConnection*>(self);
  connection->connackCode_ = rc;
  connection->connected_ = rc == 0;
}

void MqttConnection::OnDisconnect(mosquitto*, void* self, int) {
  static_cast<MqttConnection*>(self)->connected_ = false;
}

void MqttConnection::OnPublish(mosquitto*, void* self, int mid) {
  auto* connection = static_cast<MqttConnection*>(self);
  if (connection->unconfirmed0_.erase(mid) + connection->unconfirmed1_.erase(mid) > 0) return;
  // Not handed over yet: the message being published, written whole at once.
  if (connection->publishing_) connection->writtenAtOnce_ = true;
}

}  // namespace zelvan
