/*
 * Forms a layer between the WebSocket stream and its transport that taps data on the way up. A
 * read is started on the layer below; its completion first runs Observe, then the caller's
 * handler. Writes, the executor and teardown go straight to the layer below. A pending read holds
 * a plain pointer to this object, so the stream must neither move nor die before it completes.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "net/server/FrameMeter.h"

namespace Net {

/// A stream that shows every byte it reads to a FrameMeter before the layer
/// above (the WebSocket stream) gets it, and then calls OnObserved. Writes
/// pass through untouched.
template <class NextLayer>
class MeteredStream {
 public:
  using executor_type = typename NextLayer::executor_type;

  template <class... Args>
  MeteredStream(std::uint32_t maxFrames, Args&&... args) : Meter(maxFrames), next(std::forward<Args>(args)...) {}

  NextLayer& next_layer() { return next; }
  const NextLayer& next_layer() const { return next; }
  executor_type get_executor() noexcept { return next.get_executor(); }

  template <class MutableBuffers, class ReadHandler>
  auto async_read_some(const MutableBuffers& buffers, ReadHandler&& handler) {
    return boost::asio::async_initiate<ReadHandler, void(boost::beast::error_code, std::size_t)>(
        [this](auto completion, const MutableBuffers& into) {
          // The wrapping lambda has no executor of its own. Binding the handler's keeps the
          // completion on the strand the caller chose; without one, the stream's executor serves.
          auto executor = boost::asio::get_associated_executor(completion, next.get_executor());
          next.async_read_some(
              into, boost::asio::bind_executor(executor, [this, into, completion = std::move(completion)](
                                                             boost::beast::error_code ec, std::size_t bytes) mutable {
                // Metering comes first because the handler may consume or reuse the buffers. A
                // failed read with 0 bytes shows the meter nothing, yet still calls OnObserved.
                Observe(into, bytes);
                std::move(completion)(ec, bytes);
              }));
        },
        handler, buffers);
  }

  template <class ConstBuffers, class WriteHandler>
  auto async_write_some(const ConstBuffers& buffers, WriteHandler&& handler) {
    return next.async_write_some(buffers, std::forward<WriteHandler>(handler));
  }

  FrameMeter Meter;
  std::function<void()> OnObserved;

 private:
  template <class MutableBuffers>
  void Observe(const MutableBuffers& buffers, std::size_t bytes) {
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         bytes > 0 && it != boost::asio::buffer_sequence_end(buffers); ++it) {
      boost::asio::mutable_buffer buffer = *it;
      // Reads fill the buffers in order, so 10 bytes in buffers of 4 and 8 are metered as 4, then
      // 6.
      std::size_t part = std::min(bytes, buffer.size());
      Meter.Observe(static_cast<const std::uint8_t*>(buffer.data()), part);
      bytes -= part;
    }
    if (OnObserved) {
      OnObserved();
    }
  }

  NextLayer next;
};

// The WebSocket stream closes its connection through these, found by
// argument-dependent lookup.
template <class NextLayer, class TeardownHandler>
void async_teardown(boost::beast::role_type role, MeteredStream<NextLayer>& stream, TeardownHandler&& handler) {
  using boost::beast::websocket::async_teardown;
  // Passing the inner stream selects its own overload; passing the wrapper would call this
  // function again without end.
  async_teardown(role, stream.next_layer(), std::forward<TeardownHandler>(handler));
}

template <class NextLayer>
void teardown(boost::beast::role_type role, MeteredStream<NextLayer>& stream, boost::beast::error_code& ec) {
  using boost::beast::websocket::teardown;
  teardown(role, stream.next_layer(), ec);
}

}  // namespace Net
