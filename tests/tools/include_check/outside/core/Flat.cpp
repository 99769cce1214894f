// beside the rooms
