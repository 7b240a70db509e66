// The about box: the program's name, version and maker over a background
// picture, and two push buttons that open the maker's feedback and shop pages
// in the default browser. It is shown without an owner and without waiting,
// and stays open, also beside a closed main window, until the user closes it.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

class QLabel;
class kavobutton;

class Form1 : public QWidget {
  Q_OBJECT

 public:
  // Keys of the two addresses in the settings file's links.
  static constexpr const char* kFeedbackKey = "Feedback";
  static constexpr const char* kShopKey = "Shop";

  // Shows the one about box, making it when none is open, and brings it to
  // the front; returns it.
  static Form1* ShowAbout();
  // The open about box, or null.
  static Form1* Instance();
  // Where the buttons find their addresses, asked at each click; an empty
  // address (or no source) makes the button do nothing.
  using LinkSource = std::function<std::string(const std::string& key)>;
  static void SetLinkSource(LinkSource source);

  ~Form1() override;

  QLabel* Image1 = nullptr;
  std::array<QLabel*, 8> Label{};  // Label1 to Label8
  kavobutton* kavobutton1 = nullptr;  // the maker's online shop
  kavobutton* kavobutton2 = nullptr;  // feedback

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  Form1();
  void kavobutton1_Click();
  void kavobutton2_Click();
  void pvShellOpen(const std::string& target);
  void pvOpenLink(const char* key);

  bool m_placed = false;
};
