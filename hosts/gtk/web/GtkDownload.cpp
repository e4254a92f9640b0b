#include "GtkDownload.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "DownloadVerdict.h"

namespace zhost {

namespace {

constexpr const char* kCancelled = "下载已取消，文件没有保存。";

// The user's download folder, or the home folder when there is none.
const char* DownloadFolder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder != nullptr && g_file_test(folder, G_FILE_TEST_IS_DIR) ? folder : g_get_home_dir();
}

// What the window says when a download fails, by the engine's reason.
std::string FailureText(const GError* error) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
    return kCancelled;
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION))
    return "无法写入文件（磁盘错误），文件没有保存。";
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK))
    return "网络连接中断，文件没有保存。";
  return "下载失败，文件没有保存。";
}

// More numbered names beside a file than anyone keeps.
constexpr int kBesideNames = 99;

// What the engine tells of a finished download, for JudgeDownload.
DownloadFacts FactsOf(WebKitDownload* download) {
  DownloadFacts facts;
  facts.received = webkit_download_get_received_data_length(download);
  WebKitURIResponse* response = webkit_download_get_response(download);
  SoupMessageHeaders* headers = response != nullptr ? webkit_uri_response_get_http_headers(response) : nullptr;
  // Blob and data addresses have no HTTP headers: the page made them.
  facts.fromPage = headers == nullptr;
  if (headers == nullptr) return facts;
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH)
    facts.announced = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
  const char* encoding = soup_message_headers_get_one(headers, "Content-Encoding");
  facts.encoded = encoding != nullptr && g_ascii_strcasecmp(encoding, "identity") != 0;
  return facts;
}

// Moves `from` to `to` unless a file is there; 0, or the errno why not
// (EEXIST: something is there).
int MoveNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a second name, which link never puts
  // over another file, then the temporary one goes.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  g_unlink(from.c_str());
  return 0;
}

std::string DisplayName(const std::string& path) {
  gchar* shown = g_filename_display_name(path.c_str());
  std::string text = shown;
  g_free(shown);
  return text;
}

// The server's name for the file, as one plain name: never a path, never empty.
std::string PlainName(const char* suggested) {
  std::string name = suggested != nullptr ? suggested : "";
  for (char& c : name)
    if (c == '/') c = '_';
  if (name.empty() || name == "." || name == "..") name = "下载";
  return name;
}

}  // namespace

bool GtkDownload::Allowed(const char* uri) {
  gchar* scheme = uri != nullptr ? g_uri_parse_scheme(uri) : nullptr;
  bool allowed = scheme != nullptr && (g_ascii_strcasecmp(scheme, "http") == 0 ||
                                       g_ascii_strcasecmp(scheme, "https") == 0 ||
                                       g_ascii_strcasecmp(scheme, "blob") == 0 ||
                                       g_ascii_strcasecmp(scheme, "data") == 0);
  g_free(scheme);
  return allowed;
}

GtkDownload::GtkDownload(WebKitDownload* download, GtkWindow* owner, std::function<void(GtkDownload*)> done)
    : m_download(WEBKIT_DOWNLOAD(g_object_ref(download))), m_owner(owner), m_done(std::move(done)) {
  if (m_owner != nullptr) g_object_add_weak_pointer(G_OBJECT(m_owner), reinterpret_cast<gpointer*>(&m_owner));
  g_signal_connect(m_download, "decide-destination", G_CALLBACK(OnDecideDestination), this);
  g_signal_connect(m_download, "received-data", G_CALLBACK(OnReceivedData), this);
  g_signal_connect(m_download, "failed", G_CALLBACK(OnFailed), this);
  g_signal_connect(m_download, "finished", G_CALLBACK(OnFinished), this);
}

GtkDownload::~GtkDownload() {
  g_signal_handlers_disconnect_by_data(m_download, this);
  CloseChooser();
  if (m_state != State::Ended) webkit_download_cancel(m_download);
  Discard();
  delete m_window;
  if (m_owner != nullptr) g_object_remove_weak_pointer(G_OBJECT(m_owner), reinterpret_cast<gpointer*>(&m_owner));
  g_object_unref(m_download);
}

void GtkDownload::Choose(const char* suggested) {
  m_name = PlainName(suggested);
  m_chooser = gtk_file_chooser_native_new("保存下载的文件", m_owner, GTK_FILE_CHOOSER_ACTION_SAVE, "保存", "取消");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(m_chooser);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(m_chooser), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, DownloadFolder());
  gtk_file_chooser_set_current_name(chooser, m_name.c_str());
  g_signal_connect(m_chooser, "response", G_CALLBACK(OnResponse), this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(m_chooser));
}

void GtkDownload::CloseChooser() {
  if (m_chooser == nullptr) return;
  g_signal_handlers_disconnect_by_data(m_chooser, this);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(m_chooser));
  g_object_unref(m_chooser);
  m_chooser = nullptr;
}

void GtkDownload::Start(const std::string& path) {
  m_path = path;
  // Names as the window shows them: UTF-8, whatever the file system's bytes.
  gchar* base = g_filename_display_basename(path.c_str());
  m_name = base;
  g_free(base);
  m_window = new GtkDownloadWindow(m_owner, m_name, *this);
  // A hidden name of our own in the same folder, so that the final rename
  // stays on one file system and replaces the chosen file in one step.
  gchar* folder = g_path_get_dirname(path.c_str());
  gchar* partial = g_build_filename(folder, ".zimbrel-XXXXXX.part", nullptr);
  g_free(folder);
  int fd = g_mkstemp_full(partial, O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::string why = g_strerror(errno);
    g_free(partial);
    m_state = State::Ended;
    webkit_download_cancel(m_download);
    m_window->ShowEnd("无法在所选文件夹中写入（" + why + "），文件没有保存。");
    return;
  }
  close(fd);
  m_partial = partial;
  g_free(partial);
  m_state = State::Running;
  gchar* uri = g_filename_to_uri(m_partial.c_str(), nullptr, nullptr);
  webkit_download_set_allow_overwrite(m_download, TRUE);
  webkit_download_set_destination(m_download, uri);
  g_free(uri);
}

void GtkDownload::End(const std::string& text) {
  m_state = State::Ended;
  m_window->ShowEnd(text);
}

void GtkDownload::Discard() {
  if (m_partial.empty()) return;
  g_unlink(m_partial.c_str());
  m_partial.clear();
}

void GtkDownload::OnCancelPressed() {
  if (m_state != State::Running) return;
  m_state = State::Ended;
  webkit_download_cancel(m_download);
  Discard();
  End(kCancelled);
}

void GtkDownload::OnClosePressed() { m_done(this); }

gboolean GtkDownload::OnDecideDestination(WebKitDownload*, gchar* suggested, gpointer self) {
  // Answered later, once the save dialog has.
  static_cast<GtkDownload*>(self)->Choose(suggested);
  return TRUE;
}

void GtkDownload::OnResponse(GtkNativeDialog*, gint response, gpointer self) {
  auto* download = static_cast<GtkDownload*>(self);
  gchar* path = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(download->m_chooser))
                                                : nullptr;
  download->CloseChooser();
  if (path != nullptr) {
    download->Start(path);
  } else {
    // Cancelled in the dialog: the download goes, and nothing was written.
    download->m_state = State::Ended;
    webkit_download_cancel(download->m_download);
    download->m_done(download);
  }
  g_free(path);
}

void GtkDownload::OnReceivedData(WebKitDownload* webDownload, guint64, gpointer self) {
  auto* download = static_cast<GtkDownload*>(self);
  if (download->m_state != State::Running) return;
  WebKitURIResponse* response = webkit_download_get_response(webDownload);
  guint64 total = response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
  download->m_window->ShowProgress(webkit_download_get_received_data_length(webDownload), total);
}

void GtkDownload::OnFailed(WebKitDownload*, GError* error, gpointer self) {
  auto* download = static_cast<GtkDownload*>(self);
  download->m_failed = true;
  if (download->m_state == State::Ended) return;  // cancelled by us: already said
  download->Discard();
  if (download->m_window == nullptr) {
    // Failed while the save dialog was up: it closes, and a window says why.
    download->CloseChooser();
    download->m_window = new GtkDownloadWindow(download->m_owner, download->m_name, *download);
  }
  download->End(FailureText(error));
}

void GtkDownload::OnFinished(WebKitDownload* webDownload, gpointer self) {
  auto* download = static_cast<GtkDownload*>(self);
  if (download->m_failed || download->m_state != State::Running) return;
  guint64 size = webkit_download_get_received_data_length(webDownload);
  switch (JudgeDownload(FactsOf(webDownload))) {
    case DownloadVerdict::Truncated:
      download->Discard();
      download->End("下载不完整，文件没有保存。");
      return;
    case DownloadVerdict::NotDecoded:
      download->Discard();
      download->End("下载的内容无法解码，文件没有保存。");
      return;
    case DownloadVerdict::Unverified:
      download->KeepUnverified(size);
      return;
    case DownloadVerdict::Complete:
      break;
  }
  // Complete: only now does the file take the chosen name, replacing one
  // that was there (the dialog asked before).
  if (g_rename(download->m_partial.c_str(), download->m_path.c_str()) != 0) {
    std::string why = g_strerror(errno);
    download->Discard();
    download->End("无法保存文件（" + why + "）。");
    return;
  }
  download->m_partial.clear();
  download->m_window->ShowProgress(size, size);
  download->End("已保存到 " + DisplayName(download->m_path));
}

void GtkDownload::KeepUnverified(guint64 size) {
  m_window->ShowProgress(size, size);
  // Never in place of a file that is there: beside it, under a free name.
  std::string target = m_path;
  for (int n = 1; n <= kBesideNames; ++n) {
    int moved = MoveNoReplace(m_partial, target);
    if (moved == 0) {
      m_partial.clear();
      if (target == m_path) {
        End("已保存到 " + DisplayName(target) + "\n服务器没有告知文件大小，无法确认文件完整。");
      } else {
        End("无法确认下载完整（服务器没有告知文件大小），原文件没有替换。\n下载的内容已保存为 " +
            DisplayName(target));
      }
      return;
    }
    if (moved != EEXIST) {
      std::string why = g_strerror(moved);
      Discard();
      End("无法保存文件（" + why + "）。");
      return;
    }
    target = NumberedPath(m_path, n);
  }
  Discard();
  End("无法确认下载完整（服务器没有告知文件大小），原文件没有替换，文件没有保存。");
}

}  // namespace zhost
