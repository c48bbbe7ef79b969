#pragma once
#include <memory>

#include "forms/form_main.h"
#include "virtual_card/virtual_sound_card.h"

// The main window as the program makes it, over a virtual card with one device that records in
// every format. The card is there before the window looks for devices and goes after it.
struct MainWindowOnCard {
  MainWindowOnCard() {
    card.AddDevice("Card", 0xFFFFF);
    form = std::make_unique<TFormMain>();
    form->DoCreate();
  }
  VirtualSoundCard card;
  std::unique_ptr<TFormMain> form;
};
