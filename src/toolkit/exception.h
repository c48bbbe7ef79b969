#pragma once
#include <exception>
#include <string>

// The class library's own exception family: what the application's exception display shows.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  std::string Message;
};
