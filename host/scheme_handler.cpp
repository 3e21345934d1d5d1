/*
 * Answers requests under the app scheme from files embedded in the program. `registerAppScheme`
 * gives WebKit one callback, which checks the method, then the host, then looks up the path and
 * unpacks the file in memory before replying. A request ends as an empty reply with an error
 * status, as a load error when unpacking throws, or as the whole body with its headers. Nothing is
 * kept from one request to the next.
 */
#include "host/scheme_handler.h"

#include <memory>
#include <string>

#include "host/csp.h"
#include "host/embedded_files.h"

namespace qasirola::host {
namespace {

constexpr const char* APP_HOST = "pos";

// The length of 0 tells WebKit that no body follows the status. WebKit holds its own references to
// the response and stream, so both local ones are dropped here.
void finishEmpty(WebKitURISchemeRequest* request, int status, const char* reason) {
  GInputStream* stream = g_memory_input_stream_new();
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, 0);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

bool forThisProgram(const char* uri) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* host = g_uri_get_host(parsed);
  const bool ours = host && g_ascii_strcasecmp(host, APP_HOST) == 0;
  g_uri_unref(parsed);
  return ours;
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A missing method is treated like GET. The comparison is case-sensitive, and HEAD goes through
  // the same steps as GET.
  if (method && g_strcmp0(method, "GET") != 0 && g_strcmp0(method, "HEAD") != 0) {
    finishEmpty(request, 405, "Method Not Allowed");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  const EmbeddedFile* file = forThisProgram(webkit_uri_scheme_request_get_uri(request)) && path
                                 ? findEmbeddedFile(path)
                                 : nullptr;
  if (!file) {
    finishEmpty(request, 404, "Not Found");
    return;
  }

  std::string body;
  try {
    // WebKit's C code calls this function, so the exception is turned into a load error instead of
    // passing through it.
    body = decompress(*file);
  } catch (const std::exception& e) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, e.what());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // WebKit reads the stream after this function has returned. The text therefore moves to the
  // heap, and the GBytes deletes it when its last reference goes.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  const std::string contentType(file->contentType);
  webkit_uri_scheme_response_set_content_type(response, contentType.c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", contentType.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", CONTENT_SECURITY_POLICY);
  // With no-store the web view keeps no copy, so each load shows the files of the running program.
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers

  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void registerAppScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, APP_SCHEME, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, APP_SCHEME);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, APP_SCHEME);
}

}  // namespace qasirola::host
