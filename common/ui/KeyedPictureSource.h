#pragma once

class KeyedImageList;

// What a keyed view offers the items it shows: the image list their pictures come from. Items
// ask their view through this, so they need not know the view's class.
class KeyedPictureSource {
public:
    virtual KeyedImageList* ImageList() const = 0;

protected:
    ~KeyedPictureSource() = default;
};
